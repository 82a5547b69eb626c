/*
 * The "Terminal/Bell" page (bell_settings.h).
 */
#include "app/settings/bell_settings.h"

#include "app/settings/terminal_option_rows.h"

namespace app {

using Options = kit::TerminalOptions;
using kit::TerminalFlag;
using kit::TerminalValue;

BellSettings::BellSettings(const Binding<Options> &options, QWidget *parent) : SettingsPage(parent)
{
    reportAs("bell-settings");
    QFormLayout *style = addProbedGroup("style", QStringLiteral("Bell style"));
    addValuePicker(style, TerminalValue::beep,
                   {{0, QStringLiteral("None (bell disabled)")},
                    {1, QStringLiteral("System beep")},
                    {2, QStringLiteral("Visual bell (flash window)")}},
                   options);
    QFormLayout *attention = addProbedGroup("attention", QStringLiteral("Attention"));
    addCheckBox(attention, QStringLiteral("Flash the taskbar entry on a bell"), &Options::dockBounceOnBell,
                options);
    QFormLayout *overload = addProbedGroup("overload", QStringLiteral("Bell overload"));
    addFlags(overload, {TerminalFlag::bellovl}, options);
    for (TerminalValue value : {TerminalValue::bellovl_n, TerminalValue::bellovl_t, TerminalValue::bellovl_s})
        addValueNumber(overload, value, options);
}

} // namespace app
