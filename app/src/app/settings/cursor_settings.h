/*
 * CursorSettings: the group "Cursor appearance" of the Appearance panel
 * (config/panels/appearance_panel.h): the cursor shape and whether it blinks, edited only
 * through the bound terminal options; the surrounding page refreshes it with its other controls.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/option_check_box.h"
#include "app/settings/value_picker.h"

#include "kit/records/terminal_options.h"

#include <QGroupBox>

namespace app {

class CursorSettings : public QGroupBox {
    Q_OBJECT

public:
    explicit CursorSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);

    ValuePicker *shapePicker() const { return shape_; }
    FlagCheckBox *blinkCheckBox() const { return blink_; }

private:
    ValuePicker *shape_;
    FlagCheckBox *blink_;
};

} // namespace app
