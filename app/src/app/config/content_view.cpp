/*
 * The configuration window's layout and its wiring to the model: every model signal the window
 * shows redraws the part that shows it, the focus task places the host-field focus 0.1 s after
 * the last request, and a category chosen from anywhere expands its ancestors and is scrolled
 * into view.
 */
#include "app/config/content_view.h"

#include "app/config/category_list.h"
#include "app/config/configuration_node.h"
#include "app/config/configuration_window_host.h"
#include "app/config/panel_dispatch.h"
#include "app/config/product_links.h"
#include "app/config/status_line.h"
#include "app/config/title_bar.h"
#include "app/ui/window_style.h"
#include "app/import/import_sessions_view.h"
#include "app/import/preview_sheet_presenter.h"
#include "app/layout/grid_probe_tracker.h"
#include "app/model/configuration_state.h"
#include "app/settings/commit_editing.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int contentPadding = 12;
constexpr int categoryColumnWidth = 168;
constexpr int categoryLabelHeight = 24;
constexpr int categoryColumnSpacing = 4;
constexpr int actionBarHeight = 28;
constexpr int buttonTextWidth = 48;
constexpr int defaultFontPixelSize = 13;
constexpr double focusDelaySeconds = 0.1;

// A bordered button as wide as its text (at least `textWidth`) and its bezel, not the style's
// wider least button, so the status line between them keeps room for its two lines.
QPushButton *actionButton(const QString &text, QWidget *parent, int textWidth = 0)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    const int bezel = 2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                           button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    button->setFixedWidth(std::max(textWidth, button->fontMetrics().horizontalAdvance(text)) + bezel);
    return button;
}

} // namespace

ContentView::ContentView(ConfigurationWindowHost &host, QWidget *parent)
    : QWidget(parent), host_(host), model_(host.configuration()),
      expanded_(ConfigurationNode::initiallyExpanded())
{
    setWindowTitle(QStringLiteral("Kestrune Configuration"));
    setFixedSize(contentWidth, contentHeight);
    QFont font = this->font();
    font.setPixelSize(defaultFontPixelSize);
    setFont(font);
    setAutoFillBackground(true);
    followPalette(this, [this] { setStyleSheet(configurationGroupBoxStyle(palette())); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    layout->setSpacing(8);
    auto *mainRow = new QHBoxLayout;
    mainRow->setSpacing(12);
    mainRow->addWidget(buildCategoryColumn());
    mainRow->addWidget(buildOptionsColumn(), 1);
    layout->addLayout(mainRow, 1);
    layout->addWidget(buildActionBar());
    gridArea(this, "configuration", contentPadding);
    // The review sheets of session and trust imports, on this window while their previews are set.
    new ImportSheetPresenter(host.sessionImports(), model_, undo_, this);
    presentTrustImportSheets(host.trustImports(), model_, undo_, this);

    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                &ContentView::returnPressed);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, cancelButton_,
            &QPushButton::click);

    connect(&model_, &ConfigurationState::categoryChanged, this, &ContentView::categoryChanged);
    connect(&model_, &ConfigurationState::isReconfiguringChanged, this, [this] {
        refreshTree();
        refreshTitleAndButtons();
        refreshPanel();
    });
    connect(&model_, &ConfigurationState::draftChanged, this, &ContentView::refreshPanel);
    connect(&model_, &ConfigurationState::configurationFocusRequestChanged, this,
            &ContentView::startFocusTask);
    for (auto changed :
         {&ConfigurationState::storageErrorChanged, &ConfigurationState::connectionErrorChanged,
          &ConfigurationState::hostKeyImportNoticeChanged})
        connect(&model_, changed, this, &ContentView::refreshStatus);

    refreshTree();
    refreshTitleAndButtons();
    refreshStatus();
    refreshPanel();
}

QWidget *ContentView::buildCategoryColumn()
{
    auto *column = new QWidget(this);
    column->setFixedWidth(categoryColumnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(categoryColumnSpacing);
    auto *label = new QLabel(QStringLiteral("Category:"), column);
    label->setFixedHeight(categoryLabelHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(label);
    categoryList_ = new CategoryList(column);
    layout->addWidget(categoryList_, 1);
    connect(categoryList_, &CategoryList::categoryChosen, this,
            [this](const std::string &path) { model_.setCategory(path); });
    connect(categoryList_, &CategoryList::disclosureToggled, this, [this](const std::string &path) {
        if (!expanded_.erase(path))
            expanded_.insert(path);
        refreshTree();
    });
    gridProbe(column, "categories", "configuration");
    return column;
}

QWidget *ContentView::buildOptionsColumn()
{
    optionsColumn_ = new QWidget(this);
    auto *layout = new QVBoxLayout(optionsColumn_);
    // The title bar starts level with the top of the category list.
    layout->setContentsMargins(0, categoryLabelHeight + categoryColumnSpacing, 0, 0);
    layout->setSpacing(12);
    titleBar_ = new TitleBar(optionsColumn_);
    layout->addWidget(titleBar_);
    gridProbe(optionsColumn_, "options", "configuration");
    return optionsColumn_;
}

QWidget *ContentView::buildActionBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(actionBarHeight);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(contentPadding, 0, 0, 0); // the About button's leading padding
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignBottom);

    auto *about = actionButton(QStringLiteral("About"), bar);
    connect(about, &QPushButton::clicked, this, [this] { host_.showAbout(); });
    auto *help = actionButton(QStringLiteral("Help"), bar);
    connect(help, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(productHelpPage()); });
    statusLine_ = new StatusLine(bar);
    defaultButton_ = actionButton(QStringLiteral("Apply"), bar, buttonTextWidth); // the wider of its two
    defaultButton_->setDefault(true); // drawn as the prominent button; Return is ours below
    connect(defaultButton_, &QPushButton::clicked, this, &ContentView::pressDefaultButton);
    cancelButton_ = actionButton(QStringLiteral("Cancel"), bar, buttonTextWidth);
    connect(cancelButton_, &QPushButton::clicked, this, &ContentView::cancelRequested);

    for (QWidget *item : {static_cast<QWidget *>(about), static_cast<QWidget *>(help)})
        layout->addWidget(item);
    layout->addWidget(statusLine_, 1);
    layout->addWidget(defaultButton_);
    layout->addWidget(cancelButton_);
    gridProbe(bar, "actions", "configuration");
    return bar;
}

QString ContentView::panelTitle() const
{
    return QString::fromStdString(ConfigurationNode::title(model_.category()));
}

QString ContentView::titleBarText() const
{
    return model_.isReconfiguring() ? QStringLiteral("Change Settings: ") + panelTitle() : panelTitle();
}

void ContentView::pressDefaultButton()
{
    commitFocusedEditor(this); // the action reads the draft with the field's text in it
    if (model_.isReconfiguring())
        emit applyRequested();
    else
        emit openRequested();
}

void ContentView::returnPressed()
{
    // Only while this window has the keyboard: not for a sheet or a chooser in front of it.
    QWidget *window = this->window();
    if (host_.configurationWindow() == window && window->isActiveWindow())
        pressDefaultButton();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The window that hosts the content is the model's configuration window.
    host_.configurationWindowShown(window());
    startFocusTask();
}

void ContentView::categoryChanged()
{
    const std::string category = model_.category();
    setHostFocused(category == "Session");
    for (const auto &ancestor : ancestorPaths(category))
        expanded_.insert(ancestor);
    refreshTree();
    categoryList_->scheduleScrollToCategory();
    refreshTitleAndButtons();
    refreshPanel();
}

void ContentView::refreshTree()
{
    categoryList_->present(expanded_, model_.category(), model_.isReconfiguring());
}

void ContentView::refreshTitleAndButtons()
{
    titleBar_->setText(titleBarText());
    defaultButton_->setText(model_.isReconfiguring() ? QStringLiteral("Apply") : QStringLiteral("Open"));
}

void ContentView::refreshStatus()
{
    statusLine_->present(
        statusMessageFor(model_.storageError(), model_.connectionError(), model_.hostKeyImportNotice()));
}

void ContentView::refreshPanel()
{
    const auto key =
        std::make_tuple(model_.category(), model_.isReconfiguring(), static_cast<int>(model_.draft().kind));
    if (panelKey_ == key)
        return;
    const bool sameCategory = panelKey_ && std::get<0>(*panelKey_) == model_.category();
    panelKey_ = key;

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    PanelContext context = PanelContext::of(host_);
    context.undo = &undo_;
    context.openDraft = [this] { emit openRequested(); };
    contentLayout->addWidget(buildPanel(context));
    contentLayout->addStretch(1);

    if (sameCategory) {
        // The same scroll area shows the page built anew for the new kind or mode.
        const int scrolled = panelArea_->verticalScrollBar()->value();
        if (QWidget *old = panelArea_->takeWidget())
            old->deleteLater();
        panelArea_->setWidget(content);
        panelArea_->verticalScrollBar()->setValue(scrolled);
        focusHostField();
        return;
    }
    // Another category starts a fresh scroll area, scrolled to the top.
    auto *area = new QScrollArea(optionsColumn_);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    if (panelArea_) {
        // The layout hands back the old area's item, which is ours to delete.
        delete optionsColumn_->layout()->replaceWidget(panelArea_, area);
        panelArea_->hide();
        panelArea_->deleteLater();
    } else {
        static_cast<QVBoxLayout *>(optionsColumn_->layout())->addWidget(area, 1);
    }
    panelArea_ = area;
    focusHostField();
}

void ContentView::startFocusTask()
{
    // Clearing first makes the later assignment a real change; a new request restarts the wait.
    setHostFocused(false);
    focusTimer_->start(focusDelaySeconds, [this] { setHostFocused(model_.category() == "Session"); });
}

void ContentView::setHostFocused(bool focused)
{
    if (hostFocused_ == focused)
        return;
    hostFocused_ = focused;
    focusHostField();
    emit hostFocusedChanged(focused);
}

void ContentView::focusHostField()
{
    if (!hostFocused_ || !panelArea_)
        return;
    if (auto *field = panelArea_->findChild<QLineEdit *>(QStringLiteral("host-field")))
        field->setFocus(Qt::OtherFocusReason);
}

} // namespace app
