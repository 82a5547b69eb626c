/*
 * SerialPanel: the configuration window's "Connection/Serial" category: the serial line (the
 * draft's host, the same value the Session panel shows), its speed, and the framing pickers over
 * the draft's serial options, which show their defaults until the first choice stores a
 * complete record. The dispatch (panel_dispatch.h) frames it in its group box.
 */
#pragma once

#include "app/settings/page_registry.h"
#include "app/settings/choice_picker.h"
#include "app/settings/option_number.h"
#include "app/settings/option_text_field.h"
#include "app/settings/settings_page.h"

#include "kit/records/serial_options.h"

#include <cstdint>

namespace app {

class SerialPanel : public SettingsPage {
    Q_OBJECT

public:
    explicit SerialPanel(const PanelContext &context, QWidget *parent = nullptr);

    OptionTextField *lineField() const { return line_; }
    OptionNumber *speedField() const { return speed_; }
    ChoicePicker<std::int64_t> *dataBitsPicker() const { return dataBits_; }
    ChoicePicker<std::int64_t> *stopBitsPicker() const { return stopBits_; }
    EnumPicker<kit::SerialParity> *parityPicker() const { return parity_; }
    EnumPicker<kit::SerialFlowControl> *flowControlPicker() const { return flowControl_; }

private:
    OptionTextField *line_;
    OptionNumber *speed_;
    ChoicePicker<std::int64_t> *dataBits_;
    ChoicePicker<std::int64_t> *stopBits_;
    EnumPicker<kit::SerialParity> *parity_;
    EnumPicker<kit::SerialFlowControl> *flowControl_;
};

} // namespace app
