/*
 * Check boxes bound to a switch: OptionCheckBox over any bound bool, and FlagCheckBox over one
 * of the terminal record's engine flags (kit/terminal_option_names.h), labelled with the flag's
 * own label. Both wrap a label longer than their row (wrapping_check_box.h).
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"
#include "app/settings/wrapping_check_box.h"

#include "kit/records/terminal_option_names.h"
#include "kit/records/terminal_options.h"

namespace app {

class OptionCheckBox : public WrappingCheckBox, public SettingControl {
    Q_OBJECT

public:
    OptionCheckBox(const QString &text, Binding<bool> value, QWidget *parent = nullptr);

    void refresh() override;

private:
    Binding<bool> value_;
};

class FlagCheckBox : public OptionCheckBox {
    Q_OBJECT

public:
    FlagCheckBox(kit::TerminalFlag flag, const Binding<kit::TerminalOptions> &options,
                 QWidget *parent = nullptr);
};

} // namespace app
