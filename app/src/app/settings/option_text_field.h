/*
 * Text fields that store on every edit, so the draft never lags behind what the field shows
 * (Return runs the window's default action at once): OptionTextField over a bound text, and
 * OptionalTextField over an optional text, where an empty field stores absence and shows the
 * "Backend default" prompt; OptionalTextArea is the same for text of several lines.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>
#include <string>

namespace app {

// A binding to an optional text as plain text: absence reads as empty and empty stores absence.
Binding<std::string> emptyAsAbsent(const Binding<std::optional<std::string>> &value);

class OptionTextField : public QLineEdit, public SettingControl {
    Q_OBJECT

public:
    explicit OptionTextField(Binding<std::string> value, QWidget *parent = nullptr);

    // Leaves a field that already shows the stored text alone, so its cursor stays put.
    void refresh() override;

private:
    Binding<std::string> value_;
};

class OptionalTextField : public OptionTextField {
    Q_OBJECT

public:
    explicit OptionalTextField(const Binding<std::optional<std::string>> &value, QWidget *parent = nullptr);
};

class OptionalTextArea : public QPlainTextEdit, public SettingControl {
    Q_OBJECT

public:
    explicit OptionalTextArea(const Binding<std::optional<std::string>> &value, QWidget *parent = nullptr);

    // Leaves an area that already shows the stored text alone, so its cursor stays put.
    void refresh() override;

private:
    Binding<std::string> value_;
};

} // namespace app
