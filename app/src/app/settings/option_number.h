/*
 * Whole-number settings fields: OptionNumber (a label and a field bound to an integer) and
 * OptionalIntField (the same over an optional integer, where an empty field means the backend
 * default). Both parse when editing ends, in the current locale without digit grouping, write
 * only text that parses and never clamp; the profile's validation judges the range later.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace app {

// The whole number `text` spells in the current locale, surrounding blanks allowed; digit
// grouping, fractions and anything else give nothing.
std::optional<std::int64_t> parseWholeNumber(const QString &text);
// The current locale's digits for `value`, without grouping.
QString formatWholeNumber(std::int64_t value);

class OptionNumber : public QWidget, public SettingControl {
    Q_OBJECT

public:
    OptionNumber(const QString &label, Binding<std::int64_t> value, QWidget *parent = nullptr);

    QLabel *label() const { return label_; }
    QLineEdit *field() const { return field_; }

    // Shows the bound value; a field already showing it is left as it is.
    void refresh() override;

protected:
    OptionNumber(const QString &label, Binding<std::optional<std::int64_t>> value, bool emptyMeansAbsent,
                 QWidget *parent);

private:
    // Editing ended: store what parses (or absence for an empty optional field), then show the
    // stored value in its own form, so text that did not parse gives way to it.
    void commit();
    void showStored();

    Binding<std::optional<std::int64_t>> value_;
    bool emptyMeansAbsent_;
    QLabel *label_;
    QLineEdit *field_;
};

class OptionalIntField : public OptionNumber {
    Q_OBJECT

public:
    OptionalIntField(const QString &label, Binding<std::optional<std::int64_t>> value,
                     QWidget *parent = nullptr);
};

} // namespace app
