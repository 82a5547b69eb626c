/*
 * The whole-number fields: locale parsing and formatting without grouping, the label and field
 * row, and the commit when editing ends.
 */
#include "app/settings/option_number.h"

#include "app/settings/setting_texts.h"

#include <QHBoxLayout>
#include <QLocale>

namespace app {

namespace {

QLocale ungroupedLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

std::optional<std::int64_t> parseWholeNumber(const QString &text)
{
    bool ok = false;
    const qlonglong number = ungroupedLocale().toLongLong(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return std::int64_t(number);
}

QString formatWholeNumber(std::int64_t value) { return ungroupedLocale().toString(qlonglong(value)); }

OptionNumber::OptionNumber(const QString &label, Binding<std::int64_t> value, QWidget *parent)
    : OptionNumber(label,
                   value.lens<std::optional<std::int64_t>>(
                       [](std::int64_t number) { return number; },
                       [](std::int64_t &number, const std::optional<std::int64_t> &written) {
                           if (written)
                               number = *written;
                       }),
                   false, parent)
{
}

OptionNumber::OptionNumber(const QString &label, Binding<std::optional<std::int64_t>> value,
                           bool emptyMeansAbsent, QWidget *parent)
    : QWidget(parent), value_(std::move(value)), emptyMeansAbsent_(emptyMeansAbsent),
      label_(new QLabel(label)), field_(new QLineEdit)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label_);
    row->addWidget(field_);
    row->addStretch(1);
    label_->setBuddy(field_);
    field_->setAccessibleName(label);
    field_->setMaximumWidth(120);
    refresh();
    connect(field_, &QLineEdit::editingFinished, this, &OptionNumber::commit);
}

void OptionNumber::refresh()
{
    const std::optional<std::int64_t> stored = value_.get();
    const QString text = field_->text();
    const bool showing = stored ? parseWholeNumber(text) == stored : text.trimmed().isEmpty();
    if (!showing)
        showStored();
}

void OptionNumber::showStored()
{
    const std::optional<std::int64_t> stored = value_.get();
    const QString text = stored ? formatWholeNumber(*stored) : QString();
    if (field_->text() != text)
        field_->setText(text);
}

void OptionNumber::commit()
{
    const QString text = field_->text();
    if (emptyMeansAbsent_ && text.trimmed().isEmpty())
        value_.set(std::nullopt);
    else if (const auto number = parseWholeNumber(text))
        value_.set(*number);
    showStored();
}

OptionalIntField::OptionalIntField(const QString &label, Binding<std::optional<std::int64_t>> value,
                                   QWidget *parent)
    : OptionNumber(label, std::move(value), true, parent)
{
    field()->setPlaceholderText(backendDefaultText());
}

} // namespace app
