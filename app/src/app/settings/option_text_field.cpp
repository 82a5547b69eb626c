/*
 * The text fields that store each edit the user makes; programmatic fills store nothing.
 */
#include "app/settings/option_text_field.h"

#include "app/settings/setting_texts.h"

#include <QSignalBlocker>

namespace app {

Binding<std::string> emptyAsAbsent(const Binding<std::optional<std::string>> &value)
{
    return value.lens<std::string>([](const std::optional<std::string> &text) { return text.value_or(""); },
                                   [](std::optional<std::string> &stored, const std::string &text) {
                                       stored = text.empty() ? std::nullopt : std::optional(text);
                                   });
}

OptionTextField::OptionTextField(Binding<std::string> value, QWidget *parent)
    : QLineEdit(parent), value_(std::move(value))
{
    refresh();
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString &text) { value_.set(text.toStdString()); });
}

void OptionTextField::refresh()
{
    const QString stored = QString::fromStdString(value_.get());
    if (text() != stored)
        setText(stored);
}

OptionalTextField::OptionalTextField(const Binding<std::optional<std::string>> &value, QWidget *parent)
    : OptionTextField(emptyAsAbsent(value), parent)
{
    setPlaceholderText(backendDefaultText());
}

OptionalTextArea::OptionalTextArea(const Binding<std::optional<std::string>> &value, QWidget *parent)
    : QPlainTextEdit(parent), value_(emptyAsAbsent(value))
{
    setPlaceholderText(backendDefaultText());
    // The stored text never holds tabs; Tab moves on to the next field like the one-line fields.
    setTabChangesFocus(true);
    refresh();
    // Fills happen with signals blocked, so every change left is the user's.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { value_.set(toPlainText().toStdString()); });
}

void OptionalTextArea::refresh()
{
    const QString stored = QString::fromStdString(value_.get());
    if (toPlainText() == stored)
        return;
    const QSignalBlocker filling(this);
    setPlainText(stored);
}

} // namespace app
