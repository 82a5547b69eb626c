/*
 * The text fields that store each edit the user makes; programmatic fills store nothing.
 */
#include "app/settings/option_text_field.h"

#include "app/settings/setting_texts.h"

namespace app {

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

OptionalTextField::OptionalTextField(const Binding<std::optional<std::string>> &value,
                                     QWidget *parent)
    : OptionTextField(value.lens<std::string>(
                          [](const std::optional<std::string> &text) { return text.value_or(""); },
                          [](std::optional<std::string> &stored, const std::string &text) {
                              stored = text.empty() ? std::nullopt : std::optional(text);
                          }),
                      parent)
{
    setPlaceholderText(backendDefaultText());
}

} // namespace app
