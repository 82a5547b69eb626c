/*
 * The picker over an engine integer option of the terminal record.
 */
#include "app/settings/value_picker.h"

#include "app/settings/setting_texts.h"

namespace app {

ValuePicker::ValuePicker(kit::TerminalValue option, std::vector<Choice<std::int64_t>> choices,
                         const Binding<kit::TerminalOptions> &options, QWidget *parent)
    : ChoicePicker(std::move(choices),
                   options.lens<std::int64_t>(
                       [option](const kit::TerminalOptions &o) { return o.value(option); },
                       [option](kit::TerminalOptions &o, std::int64_t v) { o.setValue(option, v); }),
                   parent)
{
    setAccessibleName(labelOf(option));
}

QString ValuePicker::labelOf(kit::TerminalValue option) { return modelText(kit::label(option)); }

} // namespace app
