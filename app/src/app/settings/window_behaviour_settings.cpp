/*
 * The "Window/Behaviour" page (window_behaviour_settings.h).
 */
#include "app/settings/window_behaviour_settings.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/settings/option_text_field.h"
#include "app/settings/terminal_option_rows.h"

namespace app {

using Options = kit::TerminalOptions;
using kit::TerminalFlag;
using kit::TerminalValue;

WindowBehaviourSettings::WindowBehaviourSettings(const Binding<Options> &options, QWidget *parent)
    : SettingsPage(parent)
{
    QFormLayout *behaviour = addGroup(QStringLiteral("Window behaviour"));
    addLabelledRow(behaviour, QStringLiteral("Window title"),
                   new OptionTextField(options.field(&Options::windowTitle)));
    addCheckBox(behaviour, QStringLiteral("Warn before closing a running session"), &Options::warnOnClose,
                options);
    addCheckBox(behaviour, QStringLiteral("Keep window on top"), &Options::keepWindowOnTop, options);
    addCheckBox(behaviour, QStringLiteral("Full screen on Alt-Return"), &Options::fullScreenOnOptionReturn,
                options);
    gridArea(groupOf(behaviour), "window-behaviour");
    gridProbe(groupOf(behaviour), "settings", "window-behaviour");
}

} // namespace app
