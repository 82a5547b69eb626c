/*
 * WindowBehaviourSettings: the page of the "Window/Behaviour" category over the terminal record:
 * the window title, the close warning, keeping on top and full screen on Alt-Return.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class WindowBehaviourSettings : public SettingsPage {
    Q_OBJECT

public:
    WindowBehaviourSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);
};

} // namespace app
