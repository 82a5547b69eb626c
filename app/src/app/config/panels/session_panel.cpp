/*
 * The Session panel's three group boxes, their bindings into the model's draft, saved name and
 * selection, and the serial polling. Every model change the panel shows refreshes it in place
 * without writing; only user actions write.
 */
#include "app/config/panels/session_panel.h"

#include "app/ui/window_style.h"
#include "app/model/configuration_state.h"
#include "app/settings/page_host.h"
#include "app/settings/serial_device_picker.h"
#include "app/settings/setting_texts.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace app {

namespace {

using kit::CloseOnExit;
using kit::ConnectionKind;

// Not the declaration order of ConnectionKind.
constexpr std::array kindOrder{ConnectionKind::raw, ConnectionKind::telnet, ConnectionKind::rlogin,
                               ConnectionKind::ssh, ConnectionKind::serial};

constexpr int numberColumnWidth = 88;
constexpr int buttonColumnWidth = 68;
constexpr int listHeight = 112;
constexpr int serialHeaderHeight = 20;

QVBoxLayout *paddedColumn(QWidget *holder, int spacing, int margin)
{
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// Horizontal radio buttons, one per choice, each labelled with the choice's raw value.
template <typename E, std::size_t N>
QWidget *radioRow(const std::array<E, N> &choices, const QString &accessibleName,
                  std::map<E, QAbstractButton *> &buttons, std::function<void(E)> choose)
{
    auto *row = new QWidget;
    row->setAccessibleName(accessibleName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(row);
    for (E choice : choices) {
        auto *button = new QRadioButton(modelText(kit::rawValue(choice)), row);
        group->addButton(button);
        layout->addWidget(button);
        buttons[choice] = button;
        QObject::connect(button, &QRadioButton::clicked, row, [choose, choice] { choose(choice); });
    }
    layout->addStretch(1);
    return row;
}

QPushButton *sideButton(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setAutoDefault(false);
    button->setFixedWidth(buttonColumnWidth);
    QFont small = button->font();
    small.setPixelSize(11);
    button->setFont(small); // the small control size
    return button;
}

} // namespace

SessionPanel::SessionPanel(const PanelContext &context, QWidget *parent)
    : SettingsPage(parent), model_(*context.configuration), context_(context),
      serial_(context.configuration->draft().kind == ConnectionKind::serial),
      shownSelection_(context.configuration->selection())
{
    QVBoxLayout *layout = column();
    layout->addWidget(configurationGroupBox(QStringLiteral("Specify the destination you want to connect to"),
                                            buildDestination()));
    layout->addWidget(
        configurationGroupBox(QStringLiteral("Load, save or delete a stored session"), buildSavedSessions()));
    layout->addWidget(configurationGroupBox(QStringLiteral("Close window on exit:"), buildCloseOnExit()));

    poll_.setInterval(pollInterval);
    poll_.setTimerType(Qt::CoarseTimer); // well within the 0.1 s tolerance
    connect(&poll_, &QTimer::timeout, this, &SessionPanel::pollSerialDevices);

    followDraft(&model_);
    connect(this, &SettingsPage::refreshed, this, &SessionPanel::refreshKindAndCloseOnExit);
    connect(&model_, &ConfigurationState::savedNameChanged, nameField_, &OptionTextField::refresh);
    connect(&model_, &ConfigurationState::connectionsChanged, this, &SessionPanel::refreshList);
    connect(&model_, &ConfigurationState::selectionChanged, this, &SessionPanel::selectionChanged);
    refreshKindAndCloseOnExit();
    refreshList();
}

QWidget *SessionPanel::buildDestination()
{
    auto *content = new QWidget;
    QVBoxLayout *layout = paddedColumn(content, 8, 4);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    fields->setAlignment(Qt::AlignTop);

    auto *hostColumn = new QVBoxLayout;
    hostColumn->setSpacing(4);
    const QString hostTitle =
        serial_ ? QStringLiteral("Serial line") : QStringLiteral("Host Name (or IP address)");
    auto *hostLabel = new QLabel(hostTitle);
    if (serial_) {
        auto *header = new QWidget;
        header->setFixedHeight(serialHeaderHeight);
        auto *headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(4);
        headerLayout->addWidget(hostLabel);
        headerLayout->addStretch(1);
        headerLayout->addWidget(new SessionSerialDevicePicker(model_));
        hostColumn->addWidget(header);
    } else {
        hostColumn->addWidget(hostLabel);
    }
    hostField_ = new OptionTextField(draftField(model_, &kit::ConnectionProfile::host));
    hostField_->setAccessibleName(hostTitle);
    hostField_->setObjectName(QStringLiteral("host-field"));
    hostField_->setTextMargins(2, 0, 2, 0);
    hostColumn->addWidget(hostField_);
    fields->addLayout(hostColumn, 1);

    auto *numberColumn = new QWidget;
    numberColumn->setFixedWidth(numberColumnWidth);
    QVBoxLayout *numberLayout = paddedColumn(numberColumn, 4, 0);
    const QString numberTitle = serial_ ? QStringLiteral("Speed") : QStringLiteral("Port");
    auto *numberLabel = new QLabel(numberTitle);
    if (serial_)
        numberLabel->setFixedHeight(serialHeaderHeight);
    numberLayout->addWidget(numberLabel);
    numberField_ = new OptionNumber(numberTitle, draftField(model_, serial_ ? &kit::ConnectionProfile::baud
                                                                            : &kit::ConnectionProfile::port));
    numberField_->label()->hide(); // the title above stands for it
    numberField_->field()->setPlaceholderText(numberTitle);
    numberField_->field()->setTextMargins(2, 0, 2, 0);
    numberLayout->addWidget(numberField_);
    fields->addWidget(numberColumn);
    layout->addLayout(fields);

    layout->addWidget(new QLabel(QStringLiteral("Connection type:")));
    layout->addWidget(radioRow<ConnectionKind>(
        kindOrder, QStringLiteral("Connection type"), kindButtons_, [this](ConnectionKind kind) {
            if (model_.draft().kind != kind)
                model_.updateDraft([kind](kit::ConnectionProfile &d) { d.selectProtocol(kind); });
        }));
    return content;
}

QWidget *SessionPanel::buildSavedSessions()
{
    auto *content = new QWidget;
    QVBoxLayout *layout = paddedColumn(content, 8, 4);
    layout->addWidget(new QLabel(QStringLiteral("Saved Sessions")));

    nameField_ = new OptionTextField({[this] { return model_.savedName(); },
                                      [this](const std::string &name) {
                                          if (name != model_.savedName())
                                              model_.setSavedName(name);
                                      }});
    nameField_->setAccessibleName(QStringLiteral("Saved Sessions"));
    nameField_->setObjectName(QStringLiteral("saved-name-field"));
    nameField_->setTextMargins(2, 0, 2, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, buttonColumnWidth + 8, 0);
    nameRow->addWidget(nameField_);
    layout->addLayout(nameRow);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);
    list_ = new SavedSessionsList({[this] { return model_.selection(); },
                                   [this](const std::optional<kit::Uuid> &id) { model_.setSelection(id); }},
                                  [this] {
                                      model_.loadSelected();
                                      if (context_.openDraft)
                                          context_.openDraft();
                                  });
    auto *border = new QFrame;
    border->setObjectName(QStringLiteral("saved-sessions-border"));
    border->setFixedHeight(listHeight);
    followPalette(border, [border] {
        border->setStyleSheet(QStringLiteral("QFrame#saved-sessions-border { border: 1px solid %1; }")
                                  .arg(separatorColor(border->palette()).name()));
    });
    auto *borderLayout = new QVBoxLayout(border);
    borderLayout->setContentsMargins(1, 1, 1, 1);
    borderLayout->addWidget(list_);
    row->addWidget(border, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    load_ = sideButton(QStringLiteral("Load"));
    save_ = sideButton(QStringLiteral("Save"));
    delete_ = sideButton(QStringLiteral("Delete"));
    for (QPushButton *button : {load_, save_, delete_})
        buttons->addWidget(button);
    connect(load_, &QPushButton::clicked, this, [this] { model_.loadSelected(); });
    connect(save_, &QPushButton::clicked, this, [this] { model_.saveDraft(); });
    connect(delete_, &QPushButton::clicked, this, [this] { model_.deleteSelected(context_.undo); });
    row->addLayout(buttons);
    layout->addLayout(row);
    return content;
}

QWidget *SessionPanel::buildCloseOnExit()
{
    return radioRow<CloseOnExit>(kit::allCases<CloseOnExit>(), QStringLiteral("Close window on exit"),
                                 closeButtons_, [this](CloseOnExit choice) {
                                     if (model_.draft().closeOnExit != choice)
                                         model_.updateDraft(
                                             [choice](kit::ConnectionProfile &d) { d.closeOnExit = choice; });
                                 });
}

std::vector<SavedSessionsList::Row> SessionPanel::savedSessionRows() const
{
    std::vector<SavedSessionsList::Row> rows{
        {ConfigurationState::defaultSettingsID, ConfigurationState::defaultSettingsName}};
    for (const kit::ConnectionProfile &profile : model_.namedConnections())
        rows.push_back({profile.id, profile.displayName()});
    return rows;
}

void SessionPanel::refreshKindAndCloseOnExit()
{
    const kit::ConnectionProfile &draft = model_.draft();
    for (auto &[kind, button] : kindButtons_) {
        const QSignalBlocker blocker(button);
        button->setChecked(kind == draft.kind);
    }
    // No stored choice shows as "Never".
    const CloseOnExit shown = draft.closeOnExit.value_or(CloseOnExit::never);
    for (auto &[choice, button] : closeButtons_) {
        const QSignalBlocker blocker(button);
        button->setChecked(choice == shown);
    }
}

void SessionPanel::refreshList()
{
    list_->update(savedSessionRows());
    const std::optional<kit::Uuid> &selection = model_.selection();
    load_->setEnabled(selection.has_value());
    delete_->setEnabled(selection.has_value() && *selection != ConfigurationState::defaultSettingsID);
}

void SessionPanel::selectionChanged()
{
    refreshList();
    if (model_.selection() == shownSelection_)
        return;
    shownSelection_ = model_.selection();
    model_.selectSavedName(shownSelection_);
}

void SessionPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!serial_ || poll_.isActive())
        return;
    // The first scan comes at once, when the window around the panel is on screen too (children
    // are shown before their window).
    QTimer::singleShot(0, this, &SessionPanel::pollSerialDevices);
    poll_.start();
}

void SessionPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    poll_.stop();
}

void SessionPanel::pollSerialDevices()
{
    const QWidget *window = context_.host ? context_.host->configurationWindow() : nullptr;
    if (window && window->isVisible() && !window->isMinimized())
        model_.refreshSerialDevices();
}

} // namespace app
