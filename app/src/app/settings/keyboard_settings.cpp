/*
 * The keyboard page's three groups, each a layout probe.
 */
#include "app/settings/keyboard_settings.h"

#include "app/settings/choice_picker.h"
#include "app/settings/option_check_box.h"
#include "app/settings/value_picker.h"

namespace app {

KeyboardSettings::KeyboardSettings(const Binding<kit::TerminalOptions> &options, Binding<bool> optionAsMeta,
                                   QWidget *parent)
    : SettingsPage(parent)
{
    reportAs("keyboard", "lead");
    using Options = kit::TerminalOptions;
    using kit::TerminalFlag;
    using kit::TerminalValue;

    QFormLayout *sequences = addProbedGroup("sequences", QStringLiteral("Key sequences"));
    for (TerminalFlag flag :
         {TerminalFlag::bksp_is_delete, TerminalFlag::rxvt_homeend, TerminalFlag::app_cursor})
        sequences->addRow(new FlagCheckBox(flag, options));
    sequences->addRow(ValuePicker::labelOf(TerminalValue::funky_type),
                      new ValuePicker(TerminalValue::funky_type,
                                      {{0, QStringLiteral("Escape-tilde codes")},
                                       {1, QStringLiteral("Linux console")},
                                       {2, QStringLiteral("xterm")},
                                       {3, QStringLiteral("VT400")},
                                       {4, QStringLiteral("VT100+")},
                                       {5, QStringLiteral("SCO")},
                                       {6, QStringLiteral("xterm with modifiers")}},
                                      options));
    sequences->addRow(ValuePicker::labelOf(TerminalValue::sharrow_type),
                      new ValuePicker(TerminalValue::sharrow_type,
                                      {{0, QStringLiteral("Control toggles application mode")},
                                       {1, QStringLiteral("xterm modifier parameter")}},
                                      options));

    QFormLayout *keypad = addProbedGroup("keypad", QStringLiteral("Numeric keypad"));
    // One choice over the two keypad flags.
    addLabelledRow(keypad, QStringLiteral("Numeric keypad mode"),
                   new EnumPicker<kit::NumericKeypadMode>(options.lens<kit::NumericKeypadMode>(
                       [](const Options &o) { return o.numericKeypadMode(); },
                       [](Options &o, kit::NumericKeypadMode mode) { o.setNumericKeypadMode(mode); })));

    QFormLayout *alt = addProbedGroup("mac-preference", QStringLiteral("Alt key"));
    alt->addRow(new OptionCheckBox(QStringLiteral("Use Alt as Meta"), std::move(optionAsMeta)));
}

} // namespace app
