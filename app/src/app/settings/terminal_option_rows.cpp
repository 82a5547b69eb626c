/*
 * The terminal pages' rows (terminal_option_rows.h).
 */
#include "app/settings/terminal_option_rows.h"

#include "app/settings/option_check_box.h"
#include "app/settings/option_number.h"
#include "app/settings/value_picker.h"

namespace app {

using Options = kit::TerminalOptions;

void addFlags(QFormLayout *group, std::initializer_list<kit::TerminalFlag> flags,
              const Binding<Options> &options)
{
    for (kit::TerminalFlag flag : flags)
        group->addRow(new FlagCheckBox(flag, options));
}

void addValuePicker(QFormLayout *group, kit::TerminalValue value, std::vector<Choice<std::int64_t>> choices,
                    const Binding<Options> &options)
{
    group->addRow(ValuePicker::labelOf(value), new ValuePicker(value, std::move(choices), options));
}

void addValueNumber(QFormLayout *group, kit::TerminalValue value, const Binding<Options> &options)
{
    group->addRow(new OptionNumber(
        ValuePicker::labelOf(value),
        options.lens<std::int64_t>([value](const Options &o) { return o.value(value); },
                                   [value](Options &o, std::int64_t v) { o.setValue(value, v); })));
}

void addCheckBox(QFormLayout *group, const QString &text, bool Options::*member,
                 const Binding<Options> &options)
{
    group->addRow(new OptionCheckBox(text, options.field(member)));
}

} // namespace app
