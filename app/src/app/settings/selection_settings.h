/*
 * SelectionSettings: the "Window/Selection" page over the terminal record: what the mouse
 * buttons do (the mouse_is_xterm preset), rectangular selection, Shift overriding the
 * application's mouse, auto-copy and control characters in pastes.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class SelectionSettings : public SettingsPage {
    Q_OBJECT

public:
    explicit SelectionSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);
};

} // namespace app
