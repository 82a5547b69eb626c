/*
 * HostKeyImportView (host_key_import_view.h): the rows top to bottom, each a layout probe of the
 * area "trust-import", the key table, and the switches bound to the configuration state.
 */
#include "app/import/host_key_import_view.h"

#include "app/import/sheet_text.h"
#include "app/import/trust_imports.h"
#include "app/layout/grid_probe_tracker.h"
#include "app/layout/plain_tool_tip.h"
#include "app/model/configuration_state.h"
#include "app/model/undo_registry.h"
#include "app/session/system_clipboard.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr char area[] = "trust-import";
constexpr int areaInset = 16;
constexpr int serverColumnWidth = 140;
constexpr int keyColumnWidth = 104;
constexpr int statusColumnWidth = 112;
constexpr int errorBoxHeight = 40;
constexpr std::size_t fingerprintBreak = 25;
constexpr char explanation[] =
    "Verify these fingerprints through a trusted source. Importing a key lets future SSH "
    "connections trust that server without an unknown-key prompt. Required fingerprint pins still "
    "apply.";
constexpr char policyText[] =
    " new key(s) can be added. Existing entries, including conflicts, are always kept. Undo is "
    "available only while trust is unchanged; it does not disconnect running sessions.";

QWidget *probedRow(QWidget *row, const char *name, bool leadingEdge = true)
{
    return probed(row, name, area, leadingEdge);
}

QTableWidgetItem *cell(const std::string &text, const std::string &toolTip)
{
    auto *item = new QTableWidgetItem(QString::fromStdString(text));
    item->setToolTip(plainToolTip(toolTip));
    return item;
}

} // namespace

HostKeyImportView::HostKeyImportView(TrustImports &imports, ConfigurationState &state,
                                     HostKeyImportPreview preview, UndoRegistry *undo, QWidget *window)
    : QDialog(window), imports_(imports), state_(state), preview_(std::move(preview)), undo_(undo)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Import Host Keys"));
    setFixedWidth(sheetWidth);
    const auto additions = preview_.review.additions();
    hasLegacyDSA_ = std::ranges::any_of(additions, &kit::ImportedHostKey::usesLegacyDSA);

    QVBoxLayout *rows = sheetColumn(this, area, areaInset);
    QWidget *content = rows->parentWidget();

    QLabel *title = plainLabel("Import Host-Key Trust", content);
    title->setFont(styledFont(this, TextStyle::headline, QFont::DemiBold));
    rows->addWidget(probedRow(title, "trust-title"));
    rows->addWidget(
        probedRow(sourceLabel(preview_.sourceName, sheetWidth - 2 * areaInset, content), "trust-source"));

    QLabel *why = plainLabel(explanation, content);
    why->setWordWrap(true);
    rows->addWidget(probedRow(why, "trust-explanation"));

    rows->addWidget(probedRow(buildTable(), "trust-table"));

    policy_ = plainLabel(std::to_string(additions.size()) + policyText, content);
    policy_->setFont(styledFont(this, TextStyle::caption));
    policy_->setWordWrap(true);
    rows->addWidget(probedRow(policy_, "trust-policy"));

    if (!preview_.notices.empty()) {
        notices_ = noticesText(preview_.notices, content);
        rows->addWidget(probedRow(notices_, "trust-notices"));
    }

    approval_ =
        new QCheckBox(QStringLiteral("I verified these fingerprints and approve adding new trust"), content);
    approval_->setObjectName(QStringLiteral("host-key-import-approved"));
    connect(approval_, &QCheckBox::toggled, &state_, &ConfigurationState::setHostKeyImportApproved);
    rows->addWidget(probedRow(approval_, "trust-approval"));
    if (hasLegacyDSA_) {
        legacyApproval_ =
            new QCheckBox(QStringLiteral("I also approve adding the legacy DSA keys (SHA-1)"), content);
        legacyApproval_->setObjectName(QStringLiteral("host-key-import-legacy-dsa-approved"));
        connect(legacyApproval_, &QCheckBox::toggled, &state_,
                &ConfigurationState::setHostKeyImportLegacyDSAApproved);
        rows->addWidget(probedRow(legacyApproval_, "trust-legacy-approval"));
    }

    auto *errorBox = new QWidget(content);
    errorBox->setFixedHeight(errorBoxHeight);
    auto *errorLayout = new QVBoxLayout(errorBox);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    error_ = plainLabel("", errorBox);
    error_->setFont(styledFont(this, TextStyle::caption));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    error_->setMaximumHeight(3 * error_->fontMetrics().lineSpacing());
    makeRed(error_);
    // Not aligned: an aligned label keeps its size hint, a narrow wrap taller than the line it gets.
    errorLayout->addWidget(error_);
    errorLayout->addStretch(1);
    rows->addWidget(probedRow(errorBox, "trust-error"));

    rows->addWidget(probedRow(buildActions(), "trust-actions", false));

    for (auto change : {&ConfigurationState::hostKeyImportApprovedChanged,
                        &ConfigurationState::hostKeyImportLegacyDSAApprovedChanged,
                        &ConfigurationState::hostKeyImportErrorChanged})
        connect(&state_, change, this, &HostKeyImportView::refresh);
    refresh();
}

std::string HostKeyImportView::brokenFingerprint(const std::string &fingerprint)
{
    if (fingerprint.size() <= fingerprintBreak)
        return fingerprint;
    return fingerprint.substr(0, fingerprintBreak) + "\n" + fingerprint.substr(fingerprintBreak);
}

QTableWidget *HostKeyImportView::buildTable()
{
    const auto &keyRows = preview_.review.rows;
    table_ = new QTableWidget(static_cast<int>(keyRows.size()), 4);
    table_->setHorizontalHeaderLabels({QStringLiteral("Server"), QStringLiteral("Key"),
                                       QStringLiteral("SHA256 fingerprint"), QStringLiteral("Status")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setWordWrap(false);
    table_->setFixedHeight(tableHeight);
    QHeaderView *header = table_->horizontalHeader();
    header->setMinimumSectionSize(std::min({serverColumnWidth, keyColumnWidth, statusColumnWidth}));
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    header->resizeSection(0, serverColumnWidth);
    header->resizeSection(1, keyColumnWidth);
    header->resizeSection(3, statusColumnWidth);

    const QFont monospaced = monospacedFontOf(this, TextStyle::caption);
    table_->verticalHeader()->setDefaultSectionSize(2 * QFontMetrics(monospaced).lineSpacing() + 8);
    int row = 0;
    for (const kit::HostKeyTrustReview::Row &entry : keyRows) {
        const kit::ImportedHostKey &key = entry.key;
        const std::string server = key.host + ":" + std::to_string(key.port);
        table_->setItem(row, 0, cell(server, server));
        table_->setItem(row, 1, cell(key.displayType(), key.type));
        const std::string fingerprint = key.fingerprint();
        QLabel *shown = plainLabel(brokenFingerprint(fingerprint), table_);
        shown->setFont(monospaced);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // At most its two lines, each whole: a label's lines take more than the font's spacing.
        shown->setMaximumHeight(shown->sizeHint().height());
        shown->setToolTip(plainToolTip(fingerprint));
        auto *copy = new QAction(QStringLiteral("Copy Fingerprint"), shown);
        connect(copy, &QAction::triggered, this, [fingerprint] { writeSystemClipboard(fingerprint); });
        shown->addAction(copy);
        shown->setContextMenuPolicy(Qt::ActionsContextMenu);
        table_->setCellWidget(row, 2, shown);
        const std::string status(kit::rawValue(entry.status));
        table_->setItem(row, 3, cell(status, status));
        ++row;
    }
    return table_;
}

QLabel *HostKeyImportView::fingerprintLabel(int row) const
{
    return qobject_cast<QLabel *>(table_->cellWidget(row, 2));
}

QWidget *HostKeyImportView::buildActions()
{
    const SheetActions actions = sheetActions(this, QStringLiteral("Import Trusted Keys"));
    cancel_ = actions.cancel;
    import_ = actions.confirm;
    connect(import_, &QPushButton::clicked, this, &HostKeyImportView::importKeys);
    return actions.row;
}

void HostKeyImportView::refresh()
{
    {
        const QSignalBlocker quiet(approval_);
        approval_->setChecked(state_.hostKeyImportApproved());
    }
    if (legacyApproval_) {
        const QSignalBlocker quiet(legacyApproval_);
        legacyApproval_->setChecked(state_.hostKeyImportLegacyDSAApproved());
    }
    const auto &error = state_.hostKeyImportError();
    error_->setText(error ? QString::fromStdString(*error) : QString());
    import_->setEnabled(state_.hostKeyImportApproved() && !preview_.review.additions().empty() &&
                        (!hasLegacyDSA_ || state_.hostKeyImportLegacyDSAApproved()));
}

void HostKeyImportView::importKeys()
{
    if (!import_->isEnabled())
        return;
    try {
        imports_.importHostKeys(preview_.id, state_.hostKeyImportApproved(), undo_.data());
    } catch (const std::exception &error) {
        state_.setHostKeyImportError(ConfigurationState::errorDescription(error));
        state_.setHostKeyImportApproved(false);
        state_.setHostKeyImportLegacyDSAApproved(false);
    }
}

} // namespace app
