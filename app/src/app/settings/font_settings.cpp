/*
 * The font group: its rows, the picker's entries (the system font, a saved face this computer
 * lacks, then the choices), the size parsed as a locale decimal when editing ends, and the
 * preview and warning from the fonts the options resolve to.
 */
#include "app/settings/font_settings.h"

#include "app/canvas/terminal_fonts.h"
#include "app/ui/text_styles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int spacing = 8;
constexpr int contentPadding = 4;
constexpr int sizeFieldWidth = 96;
constexpr int symbolSize = 16;

QLocale plainDecimals()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QString sizeText(double size) { return plainDecimals().toString(size, 'g', 15); }

QVBoxLayout *stack(QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return layout;
}

} // namespace

FontSettings::FontSettings(Binding<kit::TerminalOptions> options, double defaultSize, QWidget *parent)
    : QGroupBox(QStringLiteral("Font settings"), parent), font_(options.field(&kit::TerminalOptions::font)),
      defaultSize_(defaultSize), toggle_(new QCheckBox(QStringLiteral("Use a saved session font"))),
      fields_(new QWidget), picker_(new QComboBox), size_(new QLineEdit), preview_(new QLabel),
      warning_(new QWidget), warningText_(new QLabel)
{
    QVBoxLayout *content = stack(this);
    content->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    content->addWidget(toggle_);

    QVBoxLayout *fields = stack(fields_);
    fields->setContentsMargins(0, 0, 0, 0);
    auto *pickerRow = new QHBoxLayout;
    auto *pickerLabel = new QLabel(QStringLiteral("Font"));
    pickerLabel->setBuddy(picker_);
    picker_->setAccessibleName(QStringLiteral("Font"));
    // Narrows with the group; the open list still shows every name whole.
    picker_->setMinimumContentsLength(12);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(picker_, 1);
    fields->addLayout(pickerRow);
    auto *sizeRow = new QHBoxLayout;
    auto *sizeLabel = new QLabel(QStringLiteral("Font size (6\u201372 pt)"));
    sizeLabel->setBuddy(size_);
    size_->setAccessibleName(QStringLiteral("Font size in points"));
    size_->setFixedWidth(sizeFieldWidth);
    sizeRow->addWidget(sizeLabel, 0, Qt::AlignVCenter);
    sizeRow->addStretch(1);
    sizeRow->addWidget(size_, 0, Qt::AlignVCenter);
    fields->addLayout(sizeRow);
    content->addWidget(fields_);

    preview_->setText(QStringLiteral("AaBb 0123 \u2500\u2502\u250c\u2510"));
    preview_->setTextFormat(Qt::PlainText);
    preview_->setAccessibleName(QStringLiteral("Font preview, displayed at up to 24 points"));
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    content->addWidget(preview_);

    auto *warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    auto *symbol = new QLabel;
    symbol->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(symbolSize, symbolSize));
    warningText_->setTextFormat(Qt::PlainText);
    warningText_->setWordWrap(true);
    makeSecondary(warningText_);
    warningRow->addWidget(symbol, 0, Qt::AlignTop);
    warningRow->addWidget(warningText_, 1);
    content->addWidget(warning_);

    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            font_.set(kit::TerminalFont{"", defaultSize_});
        else
            font_.set(std::nullopt);
        refresh();
    });
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        kit::TerminalFont font = edited();
        font.name = picker_->itemData(index).toString().toStdString();
        store(font);
    });
    connect(size_, &QLineEdit::editingFinished, this, &FontSettings::commitSize);
    refresh();
}

kit::TerminalFont FontSettings::edited() const
{
    return font_.get().value_or(kit::TerminalFont{"", defaultSize_});
}

void FontSettings::store(const kit::TerminalFont &font)
{
    font_.set(font);
    refresh();
}

void FontSettings::commitSize()
{
    bool parsed = false;
    const double size = plainDecimals().toDouble(size_->text().trimmed(), &parsed);
    kit::TerminalFont font = edited();
    if (parsed && std::isfinite(size) && size != font.size) {
        font.size = size;
        store(font);
    } else {
        refresh(); // text that did not parse gives way to the stored size
    }
}

void FontSettings::fillPicker(const std::string &stored)
{
    const std::vector<TerminalFonts::Choice> &choices = TerminalFonts::choices();
    const bool known =
        stored.empty() || std::any_of(choices.begin(), choices.end(),
                                      [&](const TerminalFonts::Choice &c) { return c.id == stored; });
    picker_->clear();
    picker_->addItem(QStringLiteral("System Monospaced"), QString());
    // A saved face this computer lacks stays visible, and selected, as its own entry.
    if (!known)
        picker_->addItem(QString::fromStdString(stored), QString::fromStdString(stored));
    for (const TerminalFonts::Choice &choice : choices)
        picker_->addItem(QString::fromStdString(choice.title), QString::fromStdString(choice.id));
    picker_->setCurrentIndex(picker_->findData(QString::fromStdString(stored)));
}

void FontSettings::refresh()
{
    const QSignalBlocker toggleFilling(toggle_);
    const QSignalBlocker pickerFilling(picker_);
    const std::optional<kit::TerminalFont> font = font_.get();
    const kit::TerminalFont shown = edited();
    toggle_->setChecked(font.has_value());
    fields_->setEnabled(font.has_value());
    fillPicker(shown.name);
    if (size_->text() != sizeText(shown.size))
        size_->setText(sizeText(shown.size));

    const ResolvedTerminalFonts resolved = TerminalFonts::resolve(font, defaultSize_);
    const double size = TerminalFonts::usableSize(font ? font->size : defaultSize_);
    preview_->setFont(TerminalFonts::atSize(resolved.regular, std::min(size, largestPreviewSize)));
    warningText_->setText(QString::fromStdString(resolved.warning.value_or(std::string())));
    warning_->setVisible(resolved.warning.has_value());
}

} // namespace app
