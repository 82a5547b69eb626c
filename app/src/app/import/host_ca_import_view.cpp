/*
 * HostCAImportView (host_ca_import_view.h): the rows top to bottom, each a layout probe of the
 * area "ca-import", the details of the chosen authority and the approval bound to its name.
 */
#include "app/import/host_ca_import_view.h"

#include "app/import/sheet_text.h"
#include "app/import/trust_imports.h"
#include "app/layout/grid_probe_tracker.h"
#include "app/model/configuration_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr char area[] = "ca-import";
constexpr int areaInset = 16;
constexpr char explanation[] =
    "A trusted host CA can authenticate servers covered by its validity expression. Verify the "
    "fingerprint and the complete expression through a trusted source.";

QWidget *probedRow(QWidget *row, const char *name, bool leadingEdge = true)
{
    return probed(row, name, area, leadingEdge);
}

std::string rsaPermissions(const kit::ImportedHostCA &authority)
{
    return std::string("RSA signatures: ") +
           (authority.permitRSASHA256 ? "SHA-256 allowed" : "SHA-256 disabled") + ", " +
           (authority.permitRSASHA512 ? "SHA-512 allowed" : "SHA-512 disabled");
}

} // namespace

HostCAImportView::HostCAImportView(TrustImports &imports, HostCAImportPreview preview, QWidget *window)
    : QDialog(window), imports_(imports), preview_(std::move(preview))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Import Host CAs"));
    setFixedWidth(sheetWidth);

    QVBoxLayout *rows = sheetColumn(this, area, areaInset);
    QWidget *content = rows->parentWidget();

    QLabel *title = plainLabel("Import Host CA Trust", content);
    title->setFont(styledFont(this, TextStyle::headline, QFont::DemiBold));
    rows->addWidget(probedRow(title, "ca-title"));
    rows->addWidget(
        probedRow(sourceLabel(preview_.sourceName, sheetWidth - 2 * areaInset, content), "ca-source"));

    QLabel *why = plainLabel(explanation, content);
    why->setWordWrap(true);
    rows->addWidget(probedRow(why, "ca-explanation"));

    auto *selectionRow = new QWidget(content);
    auto *selectionLayout = new QHBoxLayout(selectionRow);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    selectionLayout->setSpacing(8);
    QLabel *pickerLabel = plainLabel("Authority", selectionRow);
    picker_ = new QComboBox(selectionRow);
    picker_->addItem(QStringLiteral("Choose an authority"));
    for (const kit::HostCATrustRow &row : preview_.rows)
        picker_->addItem(
            QString::fromStdString(row.authority.name + (row.alreadyExists ? " (existing entry kept)" : "")),
            QString::fromStdString(row.authority.name));
    pickerLabel->setBuddy(picker_);
    selectionLayout->addWidget(pickerLabel);
    selectionLayout->addWidget(picker_);
    selectionLayout->addStretch(1);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        select(index > 0 ? std::optional(picker_->itemData(index).toString().toStdString()) : std::nullopt);
    });
    rows->addWidget(probedRow(selectionRow, "ca-selection"));

    rows->addWidget(probedRow(buildDetails(), "ca-details"));

    if (!preview_.notices.empty()) {
        notices_ = noticesText(preview_.notices, content);
        rows->addWidget(probedRow(notices_, "ca-notices"));
    }

    approval_ = new QCheckBox(QStringLiteral("I verified this fingerprint and validity expression"), content);
    connect(approval_, &QCheckBox::toggled, this, &HostCAImportView::approve);
    rows->addWidget(probedRow(approval_, "ca-approval"));

    errorText_ = plainLabel("", content);
    errorText_->setFont(styledFont(this, TextStyle::caption));
    errorText_->setWordWrap(true);
    makeRed(errorText_);
    rows->addWidget(probedRow(errorText_, "ca-error"));

    rows->addWidget(probedRow(buildActions(), "ca-actions", false));
    refresh();
}

QGroupBox *HostCAImportView::buildDetails()
{
    details_ = new QGroupBox(QStringLiteral("Authority details"));
    auto *column = new QVBoxLayout(details_);
    column->setSpacing(8);
    auto heading = [this](const char *text) {
        QLabel *label = plainLabel(text, details_);
        label->setFont(styledFont(this, TextStyle::caption, QFont::DemiBold));
        return label;
    };
    column->addWidget(heading("SHA256 fingerprint"));
    fingerprint_ = plainLabel("", details_);
    fingerprint_->setFont(monospacedFontOf(this, TextStyle::caption));
    fingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(fingerprint_);
    keyType_ = plainLabel("", details_);
    keyType_->setFont(styledFont(this, TextStyle::caption));
    makeSecondary(keyType_);
    column->addWidget(keyType_);
    column->addWidget(heading("Validity expression"));
    validity_ = scrollingText("", monospacedFontOf(this, std::nullopt), validityHeight, details_);
    column->addWidget(validity_);
    rsa_ = plainLabel("", details_);
    rsa_->setFont(styledFont(this, TextStyle::caption));
    column->addWidget(rsa_);
    stored_ = plainLabel("An authority with this name is already stored.", details_);
    stored_->setFont(styledFont(this, TextStyle::caption));
    column->addWidget(stored_);
    return details_;
}

QWidget *HostCAImportView::buildActions()
{
    const SheetActions actions = sheetActions(this, QStringLiteral("Import Trusted CA"));
    cancel_ = actions.cancel;
    import_ = actions.confirm;
    connect(import_, &QPushButton::clicked, this, &HostCAImportView::importAuthority);
    return actions.row;
}

const kit::HostCATrustRow *HostCAImportView::selected() const
{
    if (!selection_)
        return nullptr;
    const auto row = std::ranges::find(preview_.rows, *selection_,
                                       [](const kit::HostCATrustRow &r) { return r.authority.name; });
    return row == preview_.rows.end() ? nullptr : &*row;
}

bool HostCAImportView::approved() const
{
    const kit::HostCATrustRow *row = selected();
    return row && !row->alreadyExists && approvedName_ == row->authority.name;
}

void HostCAImportView::select(std::optional<std::string> name)
{
    selection_ = std::move(name);
    approvedName_.reset();
    error_.reset();
    {
        const QSignalBlocker quiet(picker_);
        picker_->setCurrentIndex(
            selection_ ? std::max(0, picker_->findData(QString::fromStdString(*selection_))) : 0);
    }
    refresh();
}

void HostCAImportView::approve(bool on)
{
    const kit::HostCATrustRow *row = selected();
    approvedName_ = on && row ? std::optional(row->authority.name) : std::nullopt;
    refresh();
}

void HostCAImportView::refresh()
{
    const kit::HostCATrustRow *row = selected();
    details_->setVisible(row != nullptr);
    if (row) {
        const kit::ImportedHostCA &authority = row->authority;
        fingerprint_->setText(QString::fromStdString(authority.fingerprint()));
        keyType_->setText(QString::fromStdString(authority.keyType));
        validity_->setPlainText(QString::fromStdString(authority.validity));
        rsa_->setText(QString::fromStdString(rsaPermissions(authority)));
        rsa_->setVisible(authority.keyType == "ssh-rsa");
        stored_->setVisible(row->alreadyExists);
    }
    {
        const QSignalBlocker quiet(approval_);
        approval_->setChecked(approved());
    }
    approval_->setEnabled(row && !row->alreadyExists);
    errorText_->setText(error_ ? QString::fromStdString(*error_) : QString());
    errorText_->setVisible(error_.has_value());
    import_->setEnabled(approved());
    fitHeight();
}

void HostCAImportView::fitHeight()
{
    // The height its wrapped rows need at its width; adjustSize would take the height of its
    // narrowest layout.
    resize(sheetWidth, hasHeightForWidth() ? heightForWidth(sheetWidth) : sizeHint().height());
}

bool HostCAImportView::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // The sheet grows and shrinks with the details, also once rows shown just now are polished.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void HostCAImportView::importAuthority()
{
    const kit::HostCATrustRow *row = selected();
    if (!row)
        return;
    try {
        imports_.importHostCA(preview_.id, row->authority.name, approved());
    } catch (const std::exception &error) {
        error_ = ConfigurationState::errorDescription(error);
        approvedName_.reset();
        refresh();
    }
}

} // namespace app
