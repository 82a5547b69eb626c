/*
 * ImportSessionsView and ImportSheetPresenter (import_sessions_view.h): the rows top to bottom,
 * each a layout probe of the area "import-sessions", the matching marks that follow the saved
 * sessions, and the sheet that follows the preview.
 */
#include "app/import/import_sessions_view.h"

#include "app/import/session_imports.h"
#include "app/import/sheet_text.h"
#include "app/layout/plain_tool_tip.h"
#include "app/model/configuration_state.h"
#include "app/model/undo_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace app {

namespace {

constexpr char area[] = "import-sessions";
constexpr int areaInset = 16;
constexpr int reportHeight = 128;
constexpr int errorRowHeight = 36;
constexpr int statusColumnWidth = 112;
constexpr int sessionColumnWidth = 180;
constexpr int sessionColumnMinimum = 120;
constexpr int sessionColumnMaximum = 240;
constexpr char helpText[] = "Keep Both gives imported copies unique names and preserves existing "
                            "Default Settings. Key paths may need updating on this computer. "
                            "Cached host-key trust is not imported.";

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Every row but the last is probed at the area's leading edge.
QWidget *probedRow(QWidget *row, const char *name, bool leadingEdge = true)
{
    return app::probed(row, name, area, leadingEdge);
}

std::string titleFor(std::size_t count)
{
    return count == 1 ? "Import 1 Session" : "Import " + std::to_string(count) + " Sessions";
}

std::string skippedText(std::size_t count)
{
    return count == 1 ? "1 session skipped" : std::to_string(count) + " sessions skipped";
}

} // namespace

ImportSessionsView::ImportSessionsView(SessionImports &imports, ConfigurationState &state,
                                       SessionImportPreview preview, UndoRegistry *undo, QWidget *window)
    : QDialog(window), imports_(imports), state_(state), preview_(std::move(preview)), undo_(undo)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Import Sessions"));
    const bool hasReport = !preview_.notices.empty();
    setFixedSize(sheetWidth, hasReport ? sheetHeightWithReport : sheetHeight);
    connect(this, &QDialog::finished, this, &ImportSessionsView::dismissed);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    QVBoxLayout *rows = sheetColumn(this, area, areaInset);
    QWidget *content = rows->parentWidget();

    title_ = plainLabel(titleFor(preview_.archive.profiles().size()), content);
    title_->setFont(styledFont(this, TextStyle::headline, QFont::DemiBold));
    rows->addWidget(probedRow(title_, "import-title"));

    rows->addWidget(
        probedRow(sourceLabel(preview_.sourceName, sheetWidth - 2 * areaInset, content), "import-source"));

    if (preview_.sourceDetails) {
        QLabel *details = plainLabel(*preview_.sourceDetails, content);
        details->setFont(styledFont(this, TextStyle::caption));
        makeSecondary(details);
        rows->addWidget(probedRow(details, "import-encoding"));
    }

    table_ = new QTableWidget(static_cast<int>(preview_.archive.profiles().size()), 3, content);
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Session"), QStringLiteral("Destination"), QStringLiteral("Status")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setWordWrap(false);
    QHeaderView *header = table_->horizontalHeader();
    header->setMinimumSectionSize(statusColumnWidth);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->resizeSection(0, sessionColumnWidth);
    header->resizeSection(2, statusColumnWidth);
    // The header bounds every column alike; the Session column's own bounds hold as it is dragged.
    connect(header, &QHeaderView::sectionResized, this, [header](int column, int, int width) {
        if (column == 0 && (width < sessionColumnMinimum || width > sessionColumnMaximum))
            header->resizeSection(0, std::clamp(width, sessionColumnMinimum, sessionColumnMaximum));
    });
    int row = 0;
    for (const kit::ConnectionProfile &profile : preview_.archive.profiles()) {
        const std::string name = kit::SessionArchive::isDefaultSettings(profile)
                                     ? std::string(kit::SessionArchive::defaultSettingsName)
                                     : profile.displayName();
        auto *session = new QTableWidgetItem(QString::fromStdString(name));
        session->setToolTip(plainToolTip(profile.displayName()));
        auto *destination = new QTableWidgetItem(
            QString::fromStdString(profile.host.empty() ? "Default settings" : profile.host));
        destination->setToolTip(plainToolTip(profile.host));
        table_->setItem(row, 0, session);
        table_->setItem(row, 1, destination);
        table_->setItem(row, 2, new QTableWidgetItem);
        ++row;
    }
    rows->addWidget(probedRow(table_, "import-table"), 1);

    if (hasReport) {
        rows->addWidget(probedRow(buildReport(), "import-report"));
        acknowledgement_ = new QCheckBox(QStringLiteral("I reviewed the conversion report"), content);
        acknowledgement_->setObjectName(QStringLiteral("windows-import-review-acknowledged"));
        connect(acknowledgement_, &QCheckBox::toggled, this, &ImportSessionsView::refreshImportButton);
        rows->addWidget(probedRow(acknowledgement_, "import-acknowledgement"));
    }

    auto *policyRow = new QWidget(content);
    auto *policyLayout = new QHBoxLayout(policyRow);
    policyLayout->setContentsMargins(0, 0, 0, 0);
    policyLayout->setSpacing(8);
    policyLabel_ = plainLabel("", policyRow);
    policyPicker_ = new QComboBox(policyRow);
    for (kit::SessionImportPolicy policy : kit::allCases<kit::SessionImportPolicy>())
        policyPicker_->addItem(text(kit::rawValue(policy)));
    policyLabel_->setBuddy(policyPicker_);
    policyLayout->addWidget(policyLabel_);
    policyLayout->addWidget(policyPicker_);
    policyLayout->addStretch(1);
    rows->addWidget(probedRow(policyRow, "import-policy"));

    QLabel *help = plainLabel(helpText, content);
    help->setFont(styledFont(this, TextStyle::caption));
    help->setWordWrap(true);
    makeSecondary(help);
    rows->addWidget(probedRow(help, "import-help"));

    rows->addWidget(probedRow(buildErrorRow(), "import-error"));
    rows->addWidget(probedRow(buildActions(), "import-actions", false));

    connect(&state_, &ConfigurationState::connectionsChanged, this, &ImportSessionsView::refreshMatches);
    refreshMatches();
    refreshImportButton();
}

QWidget *ImportSessionsView::buildReport()
{
    auto *list = new QWidget;
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(8, 8, 8, 8);
    entries->setSpacing(8);
    for (const kit::WindowsImportNotice &notice : preview_.notices) {
        QLabel *session = plainLabel(notice.session, list);
        session->setFont(styledFont(this, TextStyle::caption, QFont::DemiBold));
        session->setWordWrap(true);
        QLabel *message = plainLabel(notice.message, list);
        message->setFont(styledFont(this, TextStyle::caption));
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto *pair = new QVBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(session);
        pair->addWidget(message);
        entries->addLayout(pair);
    }
    entries->addStretch(1);

    auto *scroller = new QScrollArea;
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroller->setFixedHeight(reportHeight);
    scroller->setWidget(list);

    // Only a Windows export has source details; a sessions file's notices are no conversion.
    const std::string report =
        preview_.sourceDetails ? "Windows conversion report (" : "Sessions file report (";
    auto *box = new QGroupBox(QString::fromStdString(report + skippedText(preview_.skippedCount) + ")"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(scroller);
    return box;
}

QWidget *ImportSessionsView::buildErrorRow()
{
    auto *row = new QWidget;
    row->setFixedHeight(errorRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    errorIcon_ = new QLabel(row);
    const int iconSize = fontMetrics().height();
    errorIcon_->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    errorText_ = plainLabel("", row);
    errorText_->setWordWrap(true);
    errorText_->setMaximumHeight(2 * errorText_->fontMetrics().lineSpacing());
    makeRed(errorText_);
    layout->addWidget(errorIcon_, 0, Qt::AlignTop);
    layout->addWidget(errorText_, 1, Qt::AlignTop);
    showError(std::nullopt);
    return row;
}

QWidget *ImportSessionsView::buildActions()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), row);
    cancel_->setAutoDefault(false);
    import_ = new QPushButton(QStringLiteral("Import"), row);
    import_->setDefault(true);
    layout->addWidget(cancel_, 0, Qt::AlignVCenter);
    layout->addWidget(import_, 0, Qt::AlignVCenter);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(import_, &QPushButton::clicked, this, &ImportSessionsView::importPreview);
    return row;
}

kit::SessionImportPolicy ImportSessionsView::policy() const
{
    constexpr auto policies = kit::allCases<kit::SessionImportPolicy>();
    const int index = policyPicker_->currentIndex();
    return index >= 0 && static_cast<std::size_t>(index) < policies.size()
               ? policies[static_cast<std::size_t>(index)]
               : kit::SessionImportPolicy::keepExisting;
}

void ImportSessionsView::refreshMatches()
{
    const auto matching = preview_.archive.matchingProfileIDs(state_.connections());
    policyLabel_->setText(QString::fromStdString("Matching names (" + std::to_string(matching.size()) + ")"));
    int row = 0;
    for (const kit::ConnectionProfile &profile : preview_.archive.profiles()) {
        table_->item(row, 2)->setText(matching.contains(profile.id) ? QStringLiteral("Already Saved")
                                                                    : QStringLiteral("New"));
        ++row;
    }
}

void ImportSessionsView::refreshImportButton()
{
    import_->setEnabled(preview_.notices.empty() || (acknowledgement_ && acknowledgement_->isChecked()));
}

void ImportSessionsView::showError(std::optional<std::string> error)
{
    error_ = std::move(error);
    errorText_->setText(error_ ? QString::fromStdString(*error_) : QString());
    errorText_->setToolTip(plainToolTip(errorText_->text()));
    errorIcon_->setVisible(error_.has_value());
    errorText_->setVisible(error_.has_value());
}

void ImportSessionsView::importPreview()
{
    if (!import_->isEnabled())
        return;
    try {
        imports_.importSessions(preview_.archive, policy(), undo_.data());
    } catch (const std::exception &error) {
        showError(ConfigurationState::errorDescription(error));
    }
}

void ImportSessionsView::dismissed()
{
    const auto &current = imports_.importPreview();
    if (current && current->id == preview_.id)
        imports_.setImportPreview(std::nullopt);
}

ImportSheetPresenter::ImportSheetPresenter(SessionImports &imports, ConfigurationState &state,
                                           UndoRegistry &undo, QWidget *content)
    : QObject(content), imports_(imports), state_(state), undo_(undo), content_(content)
{
    connect(&imports_, &SessionImports::importPreviewChanged, this, &ImportSheetPresenter::follow);
    follow();
}

void ImportSheetPresenter::follow()
{
    const auto &preview = imports_.importPreview();
    if (sheet_ && (!preview || preview->id != sheet_->preview().id)) {
        ImportSessionsView *old = sheet_;
        sheet_ = nullptr;
        if (old->isVisible()) // a sheet that ended by itself is closing already
            old->done(QDialog::Rejected);
    }
    if (preview && !sheet_) {
        sheet_ = new ImportSessionsView(imports_, state_, *preview, &undo_, content_->window());
        sheet_->open();
    }
}

} // namespace app
