/*
 * Building the SSH Keys window's content (key_manager_view.h): its six sections in one column,
 * the bindings of each control to the model, and the rules refresh() applies. Fields are written
 * only when their text differs, so typing keeps its cursor; the user's edits come back through
 * textEdited, activated and clicked, which programmatic changes do not send.
 */
#include "app/keys/key_manager_view.h"

#include "app/config/window_hook.h"
#include "app/keys/key_comment_editor.h"
#include "app/keys/key_manager_model.h"
#include "app/layout/grid_probe_tracker.h"
#include "app/layout/plain_tool_tip.h"
#include "app/session/system_clipboard.h"
#include "app/ui/one_line_label.h"
#include "app/ui/text_styles.h"
#include "app/ui/tool_window_controls.h"
#include "app/ui/window_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int padding = 20;
constexpr int sectionSpacing = 12;
constexpr int tabHeight = 160;
constexpr int tabPadding = 16;
// Above and below a tab's rows: the toolkit's controls are taller than the 16 that the width
// keeps would leave room for in the tab's fixed height.
constexpr int tabVerticalPadding = 12;
constexpr int rowSpacing = 8;
constexpr int labelColumnWidth = 84;
constexpr int rsaFieldWidth = 96;
constexpr int previewHeight = 64;

constexpr char editTooltip[] = "Use a custom comment on the next Generate or Convert.";
constexpr char keepTooltip[] = "Keep the existing or default comment.";
constexpr char legacyHint[] = "QKF 2 is for older tools. QKF 3 uses Argon2 to protect passphrases.";
constexpr char currentHint[] = "Generate a new SSH-2 private key using Quorlet\u2019s QKF 3 defaults.";
constexpr char legacyConvertHelp[] =
    "QKF 2 is for older tools. QKF 3 uses Argon2 to protect passphrases. Choose new protection "
    "below.";
constexpr char convertHelp[] =
    "Choose new protection below. The selected key is unchanged until you save over it.";
constexpr char protectedHelp[] =
    "The new passphrase encrypts the saved private key. It is never saved in profiles.";
constexpr char unprotectedHelp[] = "The saved private key will be unencrypted on disk.";

// A column in `widget` with its padding at the sides and above and below, the rows 8 apart.
QVBoxLayout *columnIn(QWidget *widget, int margin, int verticalMargin)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(margin, verticalMargin, margin, verticalMargin);
    column->setSpacing(rowSpacing);
    return column;
}

QLabel *gridLabel(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(labelColumnWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

KeyManagerView::KeyManagerView(KeyManagerModel &model, QWidget *parent) : QWidget(parent), model_(model)
{
    setFixedSize(contentWidth, contentHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);
    gridArea(this, "key-content", padding);

    controls_.tabs = new QTabWidget(this);
    controls_.tabs->addTab(generateTab(), tr("Generate"));
    controls_.tabs->addTab(convertTab(), tr("Convert"));
    controls_.tabs->setFixedHeight(tabHeight);
    auto *status = styledLabel(TextStyle::callout, true, this);
    status->setWordWrap(true); // a failure's sentence may take more than the width
    controls_.status = status;

    QWidget *sections[] = {heading(),    controls_.tabs,  protectionGroup(),
                           keyFileRow(), publicSection(), status};
    const char *names[] = {"key-heading", "key-operation", "key-protection",
                           "key-file",    "key-public",    "key-result"};
    for (int i = 0; i < 6; ++i) {
        controls_.sections[i] = sections[i];
        column->addWidget(sections[i]);
        gridProbe(sections[i], names[i], "key-content", "lead");
    }
    column->addStretch(1);
    WindowHook::attach(this);

    connectControls();
    refresh();
}

QWidget *KeyManagerView::heading()
{
    QHBoxLayout *layout;
    QWidget *widget = toolRow(this, layout);
    auto *title = new QLabel(tr("SSH Keys"), widget);
    setTextStyle(title, TextStyle::title2);
    controls_.comment = new QPushButton(tr("Key Comment\u2026"), widget);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(controls_.comment, 0, Qt::AlignVCenter);
    return widget;
}

QWidget *KeyManagerView::generateTab()
{
    auto *page = new QWidget;
    QVBoxLayout *stack = columnIn(page, tabPadding, tabVerticalPadding);

    auto *fields = new QWidget(page);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(rowSpacing);
    grid->setVerticalSpacing(rowSpacing);
    controls_.algorithm = picker<kit::KeyAlgorithm>(fields);
    controls_.rsaLabel = gridLabel("RSA bits", fields);
    controls_.rsaBits = new QLineEdit(fields);
    controls_.rsaBits->setPlaceholderText(QStringLiteral("4096"));
    controls_.rsaBits->setAccessibleName(tr("RSA key size in bits"));
    controls_.rsaBits->setFixedWidth(rsaFieldWidth);
    controls_.qkfVersion = picker<kit::QKFVersion>(fields);
    for (QComboBox *combo : {controls_.algorithm, controls_.qkfVersion})
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(gridLabel("Algorithm", fields), 0, 0);
    grid->addWidget(controls_.algorithm, 0, 1);
    grid->addWidget(controls_.rsaLabel, 1, 0);
    grid->addWidget(controls_.rsaBits, 1, 1, Qt::AlignLeft);
    grid->addWidget(gridLabel("QKF version", fields), 2, 0);
    grid->addWidget(controls_.qkfVersion, 2, 1);
    gridArea(fields, "key-generation-fields");
    gridProbe(controls_.algorithm, "key-algorithm-input", "key-generation-fields", "generation-input");
    gridProbe(controls_.rsaBits, "key-rsa-input", "key-generation-fields", "generation-input");
    gridProbe(controls_.qkfVersion, "key-qkf-input", "key-generation-fields", "generation-input");

    controls_.generateHint = styledLabel(TextStyle::callout, true, page);
    stack->addWidget(fields);
    stack->addWidget(controls_.generateHint);
    stack->addStretch(1);
    return page;
}

QWidget *KeyManagerView::convertTab()
{
    auto *page = new QWidget;
    QVBoxLayout *stack = columnIn(page, tabPadding, tabVerticalPadding);

    QWidget *sourceRow =
        fileRow(page, controls_.source, controls_.chooseSource, tr("Choose Private Key\u2026"));

    controls_.oldPassphrase = secureField("Current passphrase (blank if none)", page);

    QHBoxLayout *formatLayout;
    QWidget *formatRow = toolRow(page, formatLayout);
    auto *formatLabel = new QLabel(tr("Save format"), formatRow);
    controls_.format = picker<kit::PrivateKeyFormat>(formatRow);
    formatLabel->setBuddy(controls_.format);
    formatLayout->addWidget(formatLabel);
    formatLayout->addWidget(controls_.format, 1);

    controls_.convertHelp = styledLabel(TextStyle::caption, true, page);
    controls_.convertHelp->setWordWrap(true);
    for (QWidget *widget : {sourceRow, static_cast<QWidget *>(controls_.oldPassphrase), formatRow,
                            static_cast<QWidget *>(controls_.convertHelp)})
        stack->addWidget(widget);
    stack->addStretch(1);
    return page;
}

QWidget *KeyManagerView::protectionGroup()
{
    controls_.protection = new QGroupBox(tr("Saved private key protection"), this);
    QVBoxLayout *stack = columnIn(controls_.protection, rowSpacing, rowSpacing);
    controls_.protect = new QCheckBox(tr("Protect with a passphrase"), controls_.protection);
    controls_.passphrase = secureField("New passphrase", controls_.protection);
    controls_.confirmation = secureField("Confirm new passphrase", controls_.protection);
    controls_.protectionHelp = styledLabel(TextStyle::caption, true, controls_.protection);
    controls_.action = new QPushButton(controls_.protection);
    for (QWidget *widget :
         {static_cast<QWidget *>(controls_.protect), static_cast<QWidget *>(controls_.passphrase),
          static_cast<QWidget *>(controls_.confirmation), static_cast<QWidget *>(controls_.protectionHelp)})
        stack->addWidget(widget);
    stack->addWidget(controls_.action, 0, Qt::AlignLeft);
    return controls_.protection;
}

QWidget *KeyManagerView::keyFileRow()
{
    return fileRow(this, controls_.fileName, controls_.readPublicKey, tr("Read Public Key\u2026"));
}

QWidget *KeyManagerView::publicSection()
{
    auto *section = new QWidget(this);
    QVBoxLayout *stack = columnIn(section, 0, 0);

    QHBoxLayout *titleLayout;
    QWidget *titleRow = toolRow(section, titleLayout, rowSpacing);
    auto *title = new QLabel(tr("Public key for authorized_keys"), titleRow);
    setTextStyle(title, TextStyle::headline);
    auto *formatLabel = new QLabel(tr("Public file format"), titleRow);
    controls_.publicFormat = picker<kit::PublicKeyFormat>(titleRow);
    formatLabel->setBuddy(controls_.publicFormat);
    for (QWidget *widget :
         {static_cast<QWidget *>(formatLabel), static_cast<QWidget *>(controls_.publicFormat)})
        widget->setToolTip(
            tr("File format for Save Public Key. Preview and Copy Public Key use authorized_keys."));
    titleLayout->addWidget(title);
    titleLayout->addStretch(1);
    titleLayout->addWidget(formatLabel);
    titleLayout->addWidget(controls_.publicFormat);

    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(10);
    controls_.preview = new QPlainTextEdit(section);
    controls_.preview->setReadOnly(true);
    controls_.preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    controls_.preview->setFont(mono);
    controls_.preview->setFixedHeight(previewHeight);
    controls_.preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    controls_.preview->setFrameShape(QFrame::NoFrame);
    controls_.preview->document()->setDocumentMargin(rowSpacing);
    followPalette(controls_.preview, [preview = QPointer<QPlainTextEdit>(controls_.preview)] {
        if (!preview)
            return;
        // The application's colours: the sheet's background goes into the preview's own palette.
        const QPalette colours = QApplication::palette(preview);
        preview->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; }")
                .arg(colours.color(QPalette::Base).name(), separatorColor(colours).name()));
    });

    controls_.fingerprint = new QLineEdit(section);
    controls_.fingerprint->setReadOnly(true);
    controls_.fingerprint->setFrame(false);
    controls_.fingerprint->setFont(mono);
    controls_.fingerprint->setFocusPolicy(Qt::ClickFocus);
    controls_.fingerprint->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));

    QHBoxLayout *buttonLayout;
    controls_.publicButtons = toolRow(section, buttonLayout);
    controls_.copyPublicKey = new QPushButton(tr("Copy Public Key"), controls_.publicButtons);
    controls_.savePublicKey = new QPushButton(tr("Save Public Key\u2026"), controls_.publicButtons);
    controls_.spinner = busyIndicator(controls_.publicButtons);
    controls_.working = new QLabel(tr("Working\u2026"), controls_.publicButtons);
    for (QWidget *widget :
         {static_cast<QWidget *>(controls_.copyPublicKey), static_cast<QWidget *>(controls_.savePublicKey),
          static_cast<QWidget *>(controls_.spinner), static_cast<QWidget *>(controls_.working)})
        buttonLayout->addWidget(widget);
    buttonLayout->addStretch(1);

    for (QWidget *widget : {titleRow, static_cast<QWidget *>(controls_.preview),
                            static_cast<QWidget *>(controls_.fingerprint), controls_.publicButtons})
        stack->addWidget(widget);
    return section;
}

void KeyManagerView::connectControls()
{
    KeyManagerModel &model = model_;
    const Controls &c = controls_;
    connect(c.comment, &QPushButton::clicked, &model, [&model] { model.setCommentEditorPresented(true); });
    connect(c.tabs, &QTabWidget::currentChanged, &model, [&model](int index) {
        if ((index == 1) != model.converting())
            model.setConverting(index == 1);
    });
    bindPicker(c.algorithm, model, &KeyManagerModel::setAlgorithm);
    bindPicker(c.qkfVersion, model, &KeyManagerModel::setQkfVersion);
    bindPicker(c.format, model, &KeyManagerModel::setFormat);
    bindPicker(c.publicFormat, model, &KeyManagerModel::setPublicFormat);
    connect(c.rsaBits, &QLineEdit::textEdited, &model,
            [&model](const QString &text) { model.setRsaBitsText(text.toStdString()); });
    bindSecret(c.oldPassphrase, model, &KeyManagerModel::setOldPassphrase);
    bindSecret(c.passphrase, model, &KeyManagerModel::setPassphrase);
    bindSecret(c.confirmation, model, &KeyManagerModel::setConfirmation);
    connect(c.protect, &QCheckBox::clicked, &model, &KeyManagerModel::setProtect);
    connect(c.chooseSource, &QPushButton::clicked, &model, &KeyManagerModel::chooseSource);
    connect(c.readPublicKey, &QPushButton::clicked, &model, &KeyManagerModel::inspect);
    connect(c.savePublicKey, &QPushButton::clicked, &model, qOverload<>(&KeyManagerModel::savePublicKey));
    connect(c.copyPublicKey, &QPushButton::clicked, this,
            [this] { writeSystemClipboard(model_.publicKey()); });
    // The mode is read when the button is pressed.
    connect(c.action, &QPushButton::clicked, this, [this] {
        if (model_.converting())
            model_.convert();
        else
            model_.generate();
    });

    // Switching modes empties every secret, turning protection off the two new passphrases.
    connect(&model, &KeyManagerModel::convertingChanged, &model, &KeyManagerModel::clearSecrets);
    connect(&model, &KeyManagerModel::protectChanged, &model, [&model] {
        if (!model.protect()) {
            model.setPassphrase({});
            model.setConfirmation({});
        }
    });

    for (auto changed : {&KeyManagerModel::convertingChanged, &KeyManagerModel::sourceChanged,
                         &KeyManagerModel::oldPassphraseChanged, &KeyManagerModel::formatChanged,
                         &KeyManagerModel::commentOverrideChanged, &KeyManagerModel::fingerprintChanged,
                         &KeyManagerModel::algorithmChanged, &KeyManagerModel::qkfVersionChanged,
                         &KeyManagerModel::rsaBitsTextChanged, &KeyManagerModel::protectChanged,
                         &KeyManagerModel::passphraseChanged, &KeyManagerModel::confirmationChanged,
                         &KeyManagerModel::busyChanged, &KeyManagerModel::publicKeyChanged,
                         &KeyManagerModel::publicFormatChanged, &KeyManagerModel::fileNameChanged,
                         &KeyManagerModel::messageChanged})
        connect(&model, changed, this, &KeyManagerView::refresh);
    connect(&model, &KeyManagerModel::commentEditorPresentedChanged, this, &KeyManagerView::showOrHideSheet);
}

KeyCommentEditor *KeyManagerView::commentSheet() const { return sheet_; }

bool KeyManagerView::actionEnabled() const
{
    if (model_.converting() && !model_.source())
        return false;
    if (model_.protect() && !model_.passphrasesMatch())
        return false;
    return model_.converting() || !model_.rsaValidation();
}

void KeyManagerView::refresh()
{
    const bool busy = model_.busy();
    for (QWidget *section : controls_.sections)
        section->setEnabled(!busy);
    controls_.comment->setToolTip(model_.commentOverride() ? tr(editTooltip) : tr(keepTooltip));
    const int tab = model_.converting() ? 1 : 0;
    if (controls_.tabs->currentIndex() != tab)
        controls_.tabs->setCurrentIndex(tab);
    refreshGenerate();
    refreshConvert();
    refreshProtection();
    refreshPublic();
    const std::optional<std::string> &message = model_.message();
    controls_.status->setText(message && !message->empty() ? toolText(*message) : QStringLiteral(" "));
}

void KeyManagerView::refreshGenerate()
{
    const Controls &c = controls_;
    showCase(c.algorithm, model_.algorithm());
    const bool rsa = model_.algorithm() == kit::KeyAlgorithm::rsa;
    c.rsaLabel->setVisible(rsa);
    c.rsaBits->setVisible(rsa);
    showText(c.rsaBits, model_.rsaBitsText());
    showCase(c.qkfVersion, model_.qkfVersion());
    const std::optional<std::string> complaint = model_.rsaValidation();
    setComplaintColour(c.generateHint, complaint.has_value());
    setTextStyle(c.generateHint, complaint ? TextStyle::caption : TextStyle::callout);
    c.generateHint->setText(complaint                                        ? toolText(*complaint)
                            : model_.qkfVersion() == kit::QKFVersion::legacy ? tr(legacyHint)
                                                                             : tr(currentHint));
}

void KeyManagerView::refreshConvert()
{
    const Controls &c = controls_;
    const std::optional<std::filesystem::path> &source = model_.source();
    c.source->setFullText(source ? toolText(source->filename().string()) : tr("No private key selected"));
    c.source->setToolTip(source ? plainToolTip(source->string())
                                : tr("Choose an existing SSH-2 private key"));
    showText(c.oldPassphrase, model_.oldPassphrase());
    showCase(c.format, model_.format());
    c.convertHelp->setText(model_.format() == kit::PrivateKeyFormat::qkfV2 ? tr(legacyConvertHelp)
                                                                           : tr(convertHelp));
}

void KeyManagerView::refreshProtection()
{
    const Controls &c = controls_;
    c.protect->setChecked(model_.protect());
    showText(c.passphrase, model_.passphrase());
    showText(c.confirmation, model_.confirmation());
    c.passphrase->setEnabled(model_.protect());
    c.confirmation->setEnabled(model_.protect());
    c.protectionHelp->setText(model_.protect() ? tr(protectedHelp) : tr(unprotectedHelp));
    c.action->setText(model_.converting() ? tr("Convert and Save\u2026") : tr("Generate and Save\u2026"));
    c.action->setEnabled(actionEnabled());
}

void KeyManagerView::refreshPublic()
{
    const Controls &c = controls_;
    c.fileName->setFullText(toolText(model_.fileName()));
    c.fileName->setToolTip(plainToolTip(model_.fileName()));
    showCase(c.publicFormat, model_.publicFormat());
    const QString preview =
        model_.publicKey().empty() ? tr(previewPlaceholder) : toolText(model_.publicKey());
    if (c.preview->toPlainText() != preview)
        c.preview->setPlainText(preview);
    c.fingerprint->setVisible(!model_.fingerprint().empty());
    showText(c.fingerprint, model_.fingerprint());
    c.fingerprint->setCursorPosition(0);
    c.fingerprint->setToolTip(plainToolTip(model_.fingerprint()));
    c.publicButtons->setEnabled(!model_.publicKey().empty());
    c.spinner->setVisible(model_.busy());
    c.working->setVisible(model_.busy());
}

void KeyManagerView::showOrHideSheet()
{
    if (model_.commentEditorPresented() && !sheet_) {
        sheet_ = new KeyCommentEditor(model_, window());
        sheet_->open();
    } else if (!model_.commentEditorPresented() && sheet_) {
        KeyCommentEditor *sheet = sheet_;
        sheet_ = nullptr;
        sheet->done(QDialog::Rejected);
    }
}

} // namespace app
