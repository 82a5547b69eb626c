/*
 * BellSettings: the page of the "Terminal/Bell" category over the terminal record: the bell
 * style, the taskbar's attention and the bell overload.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class BellSettings : public SettingsPage {
    Q_OBJECT

public:
    BellSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);
};

} // namespace app
