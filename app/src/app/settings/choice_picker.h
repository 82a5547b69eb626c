/*
 * Pickers over a fixed list of choices: ChoicePicker<V> (a combo box bound to a value of type V),
 * TriStatePicker (an optional switch as "Backend default", "Enabled" or "Disabled") and
 * EnumPicker<E> (the cases of a model enumeration with their titles from its table,
 * kit/tabled_enum.h). A stored value that no choice holds shows no choice. A picker needs the
 * width of the choice it shows, so a row too narrow for it puts it under its label (settings
 * groups wrap long rows); a long entry it does not show never widens the page.
 */
#pragma once

#include "app/settings/setting_texts.h"
#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/base/tabled_enum.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSignalBlocker>

#include <optional>
#include <string_view>
#include <vector>

namespace app {

template <typename V>
struct Choice {
    V value;
    QString text;
};

template <typename V>
class ChoicePicker : public QComboBox, public SettingControl {
public:
    static constexpr int minimumCharacters = 8;

    ChoicePicker(std::vector<Choice<V>> choices, Binding<V> value, QWidget *parent = nullptr)
        : QComboBox(parent), choices_(std::move(choices)), value_(std::move(value))
    {
        // Its width is the shown entry's, not its longest entry's; the open list still shows
        // every entry whole.
        setMinimumContentsLength(minimumCharacters);
        for (const auto &choice : choices_)
            addItem(choice.text);
        refresh();
        connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
            updateGeometry();
            if (index >= 0 && index < int(choices_.size()))
                value_.set(choices_[std::size_t(index)].value);
        });
    }

    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QSize text = fontMetrics().size(Qt::TextSingleLine, currentText());
        return style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, text, this)
            .expandedTo(QComboBox::minimumSizeHint());
    }

    void refresh() override
    {
        const QSignalBlocker filling(this);
        const V stored = value_.get();
        int shown = -1;
        for (std::size_t i = 0; i < choices_.size(); ++i)
            if (choices_[i].value == stored)
                shown = int(i);
        setCurrentIndex(shown);
    }

private:
    std::vector<Choice<V>> choices_;
    Binding<V> value_;
};

class TriStatePicker : public ChoicePicker<std::optional<bool>> {
public:
    explicit TriStatePicker(Binding<std::optional<bool>> value, QWidget *parent = nullptr)
        : ChoicePicker({{std::nullopt, backendDefaultText()},
                        {true, QStringLiteral("Enabled")},
                        {false, QStringLiteral("Disabled")}},
                       std::move(value), parent)
    {
    }
};

// What a settings page shows for a case: its display name or title where the table has one,
// else its raw value.
template <kit::TabledEnum E>
QString choiceText(E e)
{
    const auto &row = kit::rowOf(e);
    std::string_view text;
    if constexpr (requires { row.displayName; })
        text = row.displayName;
    else if constexpr (requires { row.title; })
        text = row.title;
    else
        text = row.raw;
    return modelText(text);
}

template <kit::TabledEnum E>
std::vector<Choice<E>> enumChoices()
{
    std::vector<Choice<E>> choices;
    for (E e : kit::allCases<E>())
        choices.push_back({e, choiceText(e)});
    return choices;
}

template <kit::TabledEnum E>
class EnumPicker : public ChoicePicker<E> {
public:
    explicit EnumPicker(Binding<E> value, QWidget *parent = nullptr)
        : ChoicePicker<E>(enumChoices<E>(), std::move(value), parent)
    {
    }
};

} // namespace app
