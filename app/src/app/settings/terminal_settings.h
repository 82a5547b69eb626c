/*
 * TerminalSettings: the page of the "Terminal" category over the terminal record: the terminal
 * options and the line discipline, whose pickers are disabled while a running session is
 * reconfigured, which cannot change them.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class TerminalSettings : public SettingsPage {
    Q_OBJECT

public:
    TerminalSettings(const Binding<kit::TerminalOptions> &options, bool reconfiguring,
                     QWidget *parent = nullptr);
};

} // namespace app
