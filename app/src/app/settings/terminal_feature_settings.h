/*
 * TerminalFeatureSettings: the page of the "Terminal/Features" category over the terminal
 * record: the features a remote program may be refused and the title query's answer.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class TerminalFeatureSettings : public SettingsPage {
    Q_OBJECT

public:
    TerminalFeatureSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);
};

} // namespace app
