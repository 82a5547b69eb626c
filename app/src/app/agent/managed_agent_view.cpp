/*
 * Building the SSH Agent window's content (managed_agent_view.h): its eleven items in one column
 * inside the scroll area, the bindings of each control to the agent, the enablement table and
 * the texts that follow the agent's choices. Buttons that run an agent operation start its task
 * and return; the view follows the agent's busy flag and message.
 */
#include "app/agent/managed_agent_view.h"

#include "app/agent/managed_agent.h"
#include "app/config/window_hook.h"
#include "app/layout/grid_probe_tracker.h"
#include "app/layout/plain_tool_tip.h"
#include "app/ui/one_line_label.h"
#include "app/ui/text_styles.h"
#include "app/ui/tool_window_controls.h"

#include "bytes/bytes.h"
#include "kit/base/tabled_enum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int padding = 20;
constexpr int itemSpacing = 12;
constexpr int groupSpacing = 8;
constexpr int tableHeight = 96;
constexpr int fingerprintColumnWidth = 330;
constexpr int resultsHeight = 80;
constexpr int secondsFieldWidth = 130;
constexpr int captionPixels = 10;

constexpr char stopLoadingTooltip[] =
    "Finish the current file, then skip remaining files. Loaded keys stay in this agent.";
constexpr char withoutExpiryTooltip[] =
    "Enable before Start Agent to allow Until Agent Stops keys. This also removes the default "
    "expiry for other clients adding keys to this private socket. Timed native loads still expire.";
constexpr char withoutExpiryCaption[] =
    "Other clients adding keys to this private socket without a time limit will also have no "
    "expiry. Timed native loads still expire.";
constexpr char separateAgentCaption[] =
    "This private agent is separate from your environment agent. Select Kestrune agent in "
    "Configuration \u2192 SSH \u2192 Auth to use it. Stop Agent or quitting Kestrune discards its keys.";
constexpr char saveTooltip[] =
    "Save the selected public identity as OpenSSH or RFC 4716. The private key is not exported.";
constexpr char certificateCaption[] =
    "Choose one matching key/certificate pair. Loads both forms with the selected lifetime and "
    "confirmation policy, updating either form already present. Servers may accept the plain key; "
    "certificate validity still applies.";
constexpr char sharedPassphrase[] = "Shared key passphrase (blank if none)";
constexpr char singlePassphrase[] = "Key passphrase (blank if none)";
constexpr char confirmTooltip[] =
    "Require a native Allow Once or Deny decision for every signature. Captured when loading; "
    "reload replaces the policy. The loaded comment becomes Kestrune confirmation key so OpenSSH "
    "can always show its fingerprint. Source files stay unchanged.";
constexpr char lifetimeCaption[] =
    "Lifetime starts when each key loads. Adding an already loaded key replaces its lifetime. "
    "Changing this choice alone leaves loaded keys unchanged.";
constexpr char untilStopAllowed[] =
    "No expiry timer. Remove Key, Stop Agent or quitting Kestrune discards the key. Closing this "
    "window leaves the agent running.";
constexpr char untilStopRefused[] =
    "Enable Allow keys without expiry before starting an agent. Stop Agent discards its loaded keys.";
constexpr char severalFilesCaption[] =
    "The same passphrase is tried once per selected file. Failed files are skipped; successful "
    "keys stay loaded. Private conversion files are removed after each file.";
constexpr char oneFileCaption[] =
    "Private conversion files are removed after loading. No keychain import occurs. Expired keys "
    "update while this window is open. Refresh checks immediately.";
constexpr char noExpiryText[] = "No expiry";

// The item data of a table row: the identity's id.
constexpr int identityRole = Qt::UserRole;

void addAll(QBoxLayout *layout, std::initializer_list<QWidget *> widgets)
{
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
}

} // namespace

ManagedAgentView::ManagedAgentView(ManagedAgent &model, QWidget *parent) : QWidget(parent), model_(model)
{
    setFixedSize(contentWidth, contentHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    controls_.scroll = new QScrollArea(this);
    controls_.scroll->setWidgetResizable(true);
    controls_.scroll->setFrameShape(QFrame::NoFrame);
    controls_.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controls_.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(controls_.scroll);

    controls_.content = new QWidget;
    QVBoxLayout *column = toolColumn(controls_.content, padding, itemSpacing);
    controls_.message = styledLabel(TextStyle::callout, true, controls_.content);
    controls_.message->setWordWrap(true);
    controls_.allowWithoutExpiry = new QCheckBox(tr("Allow keys without expiry"), controls_.content);
    controls_.allowWithoutExpiry->setToolTip(tr(withoutExpiryTooltip));
    controls_.withoutExpiryCaption = captionLabel(controls_.content, withoutExpiryCaption);
    addAll(column, {titleRow(), agentRow(), controls_.allowWithoutExpiry, controls_.withoutExpiryCaption,
                    captionLabel(controls_.content, separateAgentCaption), identityTable(), identityButtons(),
                    loadGroup(), resultsGroup(), lockGroup(), controls_.message});
    column->addStretch(1);
    controls_.scroll->setWidget(controls_.content);
    gridArea(controls_.content, "agent-content");
    gridProbe(controls_.content, "agent-content", "agent-content");
    WindowHook::attach(controls_.scroll);

    connectControls();
    showIdentities();
    showResults();
    refresh();
}

QWidget *ManagedAgentView::titleRow()
{
    QHBoxLayout *layout;
    QWidget *row = toolRow(controls_.content, layout);
    auto *title = new QLabel(tr("SSH Agent"), row);
    setTextStyle(title, TextStyle::title2);
    controls_.status = styledLabel(TextStyle::body, true, row);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(controls_.status);
    return row;
}

QWidget *ManagedAgentView::agentRow()
{
    QHBoxLayout *layout;
    QWidget *row = toolRow(controls_.content, layout);
    controls_.start = new QPushButton(tr("Start Agent"), row);
    controls_.stop = new QPushButton(tr("Stop Agent"), row);
    controls_.refresh = new QPushButton(tr("Refresh"), row);
    controls_.spinner = busyIndicator(row);
    controls_.stopLoading = new QPushButton(tr("Stop Loading"), row);
    controls_.stopLoading->setToolTip(tr(stopLoadingTooltip));
    addAll(layout,
           {controls_.start, controls_.stop, controls_.refresh, controls_.spinner, controls_.stopLoading});
    layout->addStretch(1);
    return row;
}

QWidget *ManagedAgentView::identityTable()
{
    auto *table = new QTableWidget(0, 2, controls_.content);
    controls_.identities = table;
    table->setHorizontalHeaderLabels({tr("Fingerprint"), tr("Key")});
    table->verticalHeader()->hide();
    table->setFixedHeight(tableHeight);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setColumnWidth(0, fingerprintColumnWidth);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    return table;
}

QWidget *ManagedAgentView::identityButtons()
{
    QHBoxLayout *layout;
    controls_.identityRow = toolRow(controls_.content, layout);
    QWidget *row = controls_.identityRow;
    controls_.removeSelected = new QPushButton(tr("Remove Selected"), row);
    controls_.removeAll = new QPushButton(tr("Remove All"), row);
    controls_.savePublicKey = new QPushButton(tr("Save Public Key\u2026"), row);
    controls_.savePublicKey->setToolTip(tr(saveTooltip));
    controls_.savePublicKey->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *formats = new QMenu(controls_.savePublicKey);
    for (kit::PublicKeyFormat format : kit::allCases<kit::PublicKeyFormat>())
        formats->addAction(toolText(kit::rawValue(format)) + QStringLiteral("\u2026"), &model_,
                           [this, format] { model_.saveSelectedPublicKey(format); });
    controls_.savePublicKey->setMenu(formats);
    addAll(layout, {controls_.removeSelected, controls_.removeAll, controls_.savePublicKey});
    layout->addStretch(1);
    return row;
}

QWidget *ManagedAgentView::loadGroup()
{
    controls_.load = new QGroupBox(tr("Load keys"), controls_.content);
    auto *frame = new QVBoxLayout(controls_.load);
    frame->setContentsMargins(0, 0, 0, 0);
    controls_.loadStack = new QWidget(controls_.load);
    frame->addWidget(controls_.loadStack);
    QWidget *stack = controls_.loadStack;
    QVBoxLayout *column = toolColumn(stack, groupSpacing, groupSpacing);

    QWidget *files = fileRow(stack, controls_.sources, controls_.chooseKeys, tr("Choose Keys\u2026"));

    controls_.loadCertificate = new QCheckBox(tr("Also load certificate"), stack);
    QWidget *certificate = certificateRow(stack);
    controls_.certificateHelp = captionLabel(stack, certificateCaption);
    controls_.passphrase = secureField(singlePassphrase, stack);
    QWidget *lifetime = lifetimeRow(stack);
    controls_.confirmEachUse = new QCheckBox(tr("Confirm each use"), stack);
    controls_.confirmEachUse->setToolTip(tr(confirmTooltip));
    controls_.lifetimeHelp = captionLabel(stack, lifetimeCaption);
    controls_.untilStopHelp = captionLabel(stack, untilStopRefused);
    controls_.loadHelp = captionLabel(stack, oneFileCaption);
    addAll(column, {files, controls_.loadCertificate, certificate, controls_.certificateHelp,
                    controls_.passphrase, lifetime, controls_.confirmEachUse, controls_.lifetimeHelp,
                    controls_.untilStopHelp, controls_.loadHelp});

    gridArea(stack, "agent-load");
    const std::pair<QWidget *, const char *> probes[] = {
        {files, "files"},
        {controls_.loadCertificate, "certificate-mode"},
        {certificate, "agent-certificate"},
        {controls_.certificateHelp, "certificate-help"},
        {controls_.passphrase, "passphrase"},
        {lifetime, "lifetime"},
        {controls_.lifetimeHelp, "lifetime-help"},
    };
    for (const auto &[widget, name] : probes)
        gridProbe(widget, name, "agent-load", "lead");
    return controls_.load;
}

QWidget *ManagedAgentView::certificateRow(QWidget *parent)
{
    QHBoxLayout *layout;
    controls_.certificateRow = toolRow(parent, layout);
    QWidget *row = controls_.certificateRow;
    controls_.certificatePath = new QLineEdit(row);
    controls_.certificatePath->setPlaceholderText(tr("OpenSSH user certificate"));
    controls_.certificatePath->setAccessibleName(tr("Agent user certificate file"));
    controls_.browse = new QPushButton(tr("Browse\u2026"), row);
    layout->addWidget(controls_.certificatePath, 1);
    layout->addWidget(controls_.browse);
    return row;
}

QWidget *ManagedAgentView::lifetimeRow(QWidget *parent)
{
    QHBoxLayout *layout;
    QWidget *row = toolRow(parent, layout);
    auto *label = new QLabel(tr("Key lifetime"), row);
    controls_.lifetime = picker<kit::AgentKeyLifetime>(row);
    controls_.lifetime->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    controls_.lifetime->setAccessibleName(tr("Key lifetime"));
    label->setBuddy(controls_.lifetime);
    controls_.seconds = new QLineEdit(row);
    controls_.seconds->setPlaceholderText(tr("1\u201386400 seconds"));
    controls_.seconds->setAccessibleName(tr("Custom key lifetime in seconds"));
    controls_.seconds->setFixedWidth(secondsFieldWidth);
    controls_.add = new QPushButton(row);
    addAll(layout, {label, controls_.lifetime, controls_.seconds, controls_.add});
    layout->addStretch(1);
    return row;
}

QWidget *ManagedAgentView::resultsGroup()
{
    controls_.results = new QWidget(controls_.content);
    QVBoxLayout *column = toolColumn(controls_.results, 0, groupSpacing);
    controls_.resultsToggle = new QToolButton(controls_.results);
    controls_.resultsToggle->setCheckable(true);
    controls_.resultsToggle->setAutoRaise(true);
    controls_.resultsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    controls_.resultLines = new QScrollArea(controls_.results);
    controls_.resultLines->setFixedHeight(resultsHeight);
    controls_.resultLines->setWidgetResizable(true);
    controls_.resultLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *lines = new QWidget;
    resultLayout_ = toolColumn(lines, 0, groupSpacing);
    resultLayout_->addStretch(1);
    controls_.resultLines->setWidget(lines);
    column->addWidget(controls_.resultsToggle, 0, Qt::AlignLeft);
    column->addWidget(controls_.resultLines);
    return controls_.results;
}

QWidget *ManagedAgentView::lockGroup()
{
    controls_.lock = new QGroupBox(controls_.content);
    QVBoxLayout *column = toolColumn(controls_.lock, groupSpacing, groupSpacing);
    controls_.lockPassword = secureField("Agent lock password", controls_.lock);
    controls_.lockConfirmation = secureField("Confirm lock password", controls_.lock);
    controls_.lockButton = new QPushButton(controls_.lock);
    column->addWidget(controls_.lockPassword);
    column->addWidget(controls_.lockConfirmation);
    column->addWidget(controls_.lockButton, 0, Qt::AlignLeft);
    return controls_.lock;
}

void ManagedAgentView::connectControls()
{
    ManagedAgent &model = model_;
    connectAgentRow();
    connectLoadGroup();
    connect(controls_.identities, &QTableWidget::itemSelectionChanged, this,
            &ManagedAgentView::takeSelection);
    connect(controls_.removeSelected, &QPushButton::clicked, &model, [&model] { model.remove(false); });
    connect(controls_.removeAll, &QPushButton::clicked, &model, [&model] { model.remove(true); });
    connect(controls_.resultsToggle, &QToolButton::clicked, &model, &ManagedAgent::setShowLoadResults);
    bindSecret(controls_.lockPassword, model, &ManagedAgent::setLockPassword);
    bindSecret(controls_.lockConfirmation, model, &ManagedAgent::setLockConfirmation);
    connect(controls_.lockButton, &QPushButton::clicked, &model, [&model] { model.changeLock(); });

    connect(&model, &ManagedAgent::identitiesChanged, this, &ManagedAgentView::showIdentities);
    connect(&model, &ManagedAgent::selectionChanged, this, &ManagedAgentView::showSelection);
    connect(&model, &ManagedAgent::loadResultsChanged, this, &ManagedAgentView::showResults);
    for (auto changed : {&ManagedAgent::runningChanged,
                         &ManagedAgent::lockedChanged,
                         &ManagedAgent::busyChanged,
                         &ManagedAgent::identitiesChanged,
                         &ManagedAgent::selectionChanged,
                         &ManagedAgent::sourceChanged,
                         &ManagedAgent::additionalSourcesChanged,
                         &ManagedAgent::loadResultsChanged,
                         &ManagedAgent::loadingKeysChanged,
                         &ManagedAgent::showLoadResultsChanged,
                         &ManagedAgent::keyPassphraseChanged,
                         &ManagedAgent::lockPasswordChanged,
                         &ManagedAgent::lockConfirmationChanged,
                         &ManagedAgent::lifetimeTextChanged,
                         &ManagedAgent::lifetimeChoiceChanged,
                         &ManagedAgent::allowKeysWithoutExpiryChanged,
                         &ManagedAgent::confirmEachUseChanged,
                         &ManagedAgent::loadCertificateChanged,
                         &ManagedAgent::certificatePathChanged,
                         &ManagedAgent::allowsKeysUntilStopChanged,
                         &ManagedAgent::messageChanged})
        connect(&model, changed, this, &ManagedAgentView::refresh);
}

void ManagedAgentView::connectAgentRow()
{
    ManagedAgent &model = model_;
    connect(controls_.start, &QPushButton::clicked, &model, [&model] { model.start(); });
    connect(controls_.stop, &QPushButton::clicked, &model, [&model] { model.stop(); });
    connect(controls_.refresh, &QPushButton::clicked, &model, [&model] { model.refresh(); });
    connect(controls_.stopLoading, &QPushButton::clicked, &model, [&model] {
        if (model.loadingKeys())
            model.cancelLoading = true;
    });
    connect(controls_.allowWithoutExpiry, &QCheckBox::clicked, &model,
            &ManagedAgent::setAllowKeysWithoutExpiry);
}

void ManagedAgentView::connectLoadGroup()
{
    ManagedAgent &model = model_;
    connect(controls_.chooseKeys, &QPushButton::clicked, &model, &ManagedAgent::chooseKey);
    connect(controls_.loadCertificate, &QCheckBox::clicked, &model, &ManagedAgent::setLoadCertificate);
    connect(controls_.certificatePath, &QLineEdit::textEdited, &model,
            [&model](const QString &text) { model.setCertificatePath(text.toStdString()); });
    connect(controls_.browse, &QPushButton::clicked, &model, &ManagedAgent::chooseCertificate);
    bindSecret(controls_.passphrase, model, &ManagedAgent::setKeyPassphrase);
    bindPicker(controls_.lifetime, model, &ManagedAgent::setLifetimeChoice);
    // Stored as typed; addKey() judges it.
    connect(controls_.seconds, &QLineEdit::textEdited, &model,
            [&model](const QString &text) { model.setLifetimeText(text.toStdString()); });
    connect(controls_.add, &QPushButton::clicked, &model, [&model] { model.addKey(); });
    connect(controls_.confirmEachUse, &QCheckBox::clicked, &model, &ManagedAgent::setConfirmEachUse);
}

void ManagedAgentView::refresh()
{
    const Controls &c = controls_;
    const ManagedAgent &agent = model_;
    const bool running = agent.running();
    const bool busy = agent.busy();
    const bool locked = agent.locked();
    c.status->setText(!running ? tr("Stopped") : locked ? tr("Locked") : tr("Running"));
    c.start->setEnabled(!running && !busy);
    c.stop->setEnabled(running && !busy);
    c.refresh->setEnabled(running && !busy && !locked);
    c.spinner->setVisible(busy);
    c.stopLoading->setVisible(agent.loadingKeys());
    c.allowWithoutExpiry->setChecked(agent.allowKeysWithoutExpiry());
    c.allowWithoutExpiry->setEnabled(!running && !busy);
    c.withoutExpiryCaption->setVisible(agent.allowKeysWithoutExpiry());

    const bool usable = running && !busy && !locked;
    const bool selected = agent.selectedIdentity().has_value();
    c.identityRow->setEnabled(usable);
    c.removeSelected->setEnabled(selected);
    c.removeAll->setEnabled(!agent.identities().empty());
    c.savePublicKey->setEnabled(selected);
    c.load->setEnabled(usable);
    refreshLoadGroup();
    c.results->setVisible(!agent.loadResults().empty() && agent.sources().size() >= 2);
    c.resultsToggle->setChecked(agent.showLoadResults());
    c.resultsToggle->setArrowType(agent.showLoadResults() ? Qt::DownArrow : Qt::RightArrow);
    c.resultsToggle->setText(tr("Per-file results (%1 attempted)").arg(agent.loadResults().size()));
    c.resultLines->setVisible(agent.showLoadResults());
    refreshLockGroup();
    c.message->setText(toolText(agent.message()));
}

void ManagedAgentView::refreshLoadGroup()
{
    const Controls &c = controls_;
    const ManagedAgent &agent = model_;
    const std::vector<std::filesystem::path> sources = agent.sources();
    const bool several = sources.size() >= 2;
    std::string paths;
    for (const std::filesystem::path &source : sources)
        paths += (paths.empty() ? "" : "\n") + source.string();
    c.sources->setFullText(toolText(agent.sourceLabel()));
    c.sources->setToolTip(plainToolTip(paths));

    c.loadCertificate->setChecked(agent.loadCertificate());
    c.certificateRow->setVisible(agent.loadCertificate());
    c.certificateHelp->setVisible(agent.loadCertificate());
    showText(c.certificatePath, agent.certificatePath());
    c.certificatePath->setToolTip(plainToolTip(agent.certificatePath()));

    const QString placeholder = tr(several ? sharedPassphrase : singlePassphrase);
    c.passphrase->setPlaceholderText(placeholder);
    c.passphrase->setAccessibleName(placeholder);
    showText(c.passphrase, common::asText(agent.keyPassphrase().view()));

    const kit::AgentKeyLifetime choice = agent.lifetimeChoice();
    showCase(c.lifetime, choice);
    showText(c.seconds, choice == kit::AgentKeyLifetime::custom      ? agent.lifetimeText()
                        : choice == kit::AgentKeyLifetime::untilStop ? std::string(noExpiryText)
                                                                     : std::to_string(agent.lifetime()));
    c.seconds->setEnabled(choice == kit::AgentKeyLifetime::custom);
    c.add->setText(several ? tr("Add Keys") : tr("Add Key"));
    c.add->setEnabled(agent.source().has_value());
    c.confirmEachUse->setChecked(agent.confirmEachUse());
    c.untilStopHelp->setVisible(choice == kit::AgentKeyLifetime::untilStop);
    c.untilStopHelp->setText(tr(agent.allowsKeysUntilStop() ? untilStopAllowed : untilStopRefused));
    c.loadHelp->setText(tr(several ? severalFilesCaption : oneFileCaption));
}

void ManagedAgentView::refreshLockGroup()
{
    const Controls &c = controls_;
    const ManagedAgent &agent = model_;
    const bool locked = agent.locked();
    const std::string_view password = common::asText(agent.lockPassword().view());
    const std::string_view confirmation = common::asText(agent.lockConfirmation().view());
    c.lock->setTitle(locked ? tr("Unlock agent") : tr("Lock agent"));
    c.lock->setEnabled(agent.running() && !agent.busy());
    showText(c.lockPassword, password);
    showText(c.lockConfirmation, confirmation);
    c.lockConfirmation->setVisible(!locked);
    c.lockButton->setText(locked ? tr("Unlock Agent") : tr("Lock Agent"));
    c.lockButton->setEnabled(!password.empty() && (locked || password == confirmation));
}

void ManagedAgentView::showIdentities()
{
    QTableWidget *table = controls_.identities;
    const QSignalBlocker quiet(table);
    const std::vector<kit::AgentIdentity> &identities = model_.identities();
    table->setRowCount(static_cast<int>(identities.size()));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(captionPixels);
    for (int row = 0; row < table->rowCount(); ++row) {
        const kit::AgentIdentity &identity = identities[static_cast<std::size_t>(row)];
        const QString fingerprintText = toolText(identity.fingerprint());
        auto *fingerprint = new QTableWidgetItem(fingerprintText);
        fingerprint->setFont(mono);
        fingerprint->setToolTip(plainToolTip(identity.fingerprint()));
        fingerprint->setData(identityRole, toolText(identity.id()));
        auto *key = new QTableWidgetItem(toolText(identity.displayName()));
        key->setToolTip(plainToolTip(identity.details()));
        table->setItem(row, 0, fingerprint);
        table->setItem(row, 1, key);
    }
    showSelection();
}

void ManagedAgentView::showSelection()
{
    QTableWidget *table = controls_.identities;
    const QSignalBlocker quiet(table);
    const std::optional<std::string> &selection = model_.selection();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (selection && table->item(row, 0)->data(identityRole).toString() == toolText(*selection)) {
            table->selectRow(row);
            return;
        }
    }
    table->clearSelection();
}

void ManagedAgentView::takeSelection()
{
    const QList<QTableWidgetItem *> items = controls_.identities->selectedItems();
    std::optional<std::string> selection;
    if (!items.isEmpty())
        selection =
            controls_.identities->item(items.front()->row(), 0)->data(identityRole).toString().toStdString();
    if (selection != model_.selection())
        model_.setSelection(std::move(selection));
}

void ManagedAgentView::showResults()
{
    while (resultLayout_->count() > 1) {
        QLayoutItem *item = resultLayout_->takeAt(0);
        delete item->widget();
        delete item;
    }
    QWidget *lines = controls_.resultLines->widget();
    int index = 0;
    for (const AgentKeyLoadResult &result : model_.loadResults()) {
        QLabel *line = styledLabel(TextStyle::caption, result.loaded, lines);
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setText(toolText(result.source.filename().string()) + QStringLiteral(" \u2014 ") +
                      toolText(result.detail));
        line->setToolTip(plainToolTip(result.source.string()));
        resultLayout_->insertWidget(index++, line);
    }
}

} // namespace app
