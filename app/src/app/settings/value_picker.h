/*
 * ValuePicker: a picker over one of the terminal record's engine integer options
 * (kit/terminal_option_names.h), offering the page's values with their texts; the label the page
 * shows beside it is the option's own label, also its accessible name.
 */
#pragma once

#include "app/settings/choice_picker.h"

#include "kit/records/terminal_option_names.h"
#include "kit/records/terminal_options.h"

#include <cstdint>

namespace app {

class ValuePicker : public ChoicePicker<std::int64_t> {
public:
    ValuePicker(kit::TerminalValue option, std::vector<Choice<std::int64_t>> choices,
                const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);

    // The option's label, for the page's row.
    static QString labelOf(kit::TerminalValue option);
};

} // namespace app
