/*
 * KeyboardSettings: the "Terminal/Keyboard" page. Key sequences and the numeric keypad mode edit
 * the terminal record through its binding; "Use Alt as Meta" edits the application-wide
 * setting (model/configuration_state.h) at once, apart from the draft and from Cancel.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class KeyboardSettings : public SettingsPage {
    Q_OBJECT

public:
    KeyboardSettings(const Binding<kit::TerminalOptions> &options, Binding<bool> optionAsMeta,
                     QWidget *parent = nullptr);
};

} // namespace app
