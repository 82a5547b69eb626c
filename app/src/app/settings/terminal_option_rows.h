/*
 * The rows the terminal and window pages are laid out with, over the terminal record's binding:
 * flags as check boxes, values as pickers or numbers, a record member as a check box, and the
 * widget of a group.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/choice_picker.h"

#include "kit/records/terminal_options.h"

#include <QFormLayout>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace app {

void addFlags(QFormLayout *group, std::initializer_list<kit::TerminalFlag> flags,
              const Binding<kit::TerminalOptions> &options);
void addValuePicker(QFormLayout *group, kit::TerminalValue value, std::vector<Choice<std::int64_t>> choices,
                    const Binding<kit::TerminalOptions> &options);
void addValueNumber(QFormLayout *group, kit::TerminalValue value,
                    const Binding<kit::TerminalOptions> &options);
void addCheckBox(QFormLayout *group, const QString &text, bool kit::TerminalOptions::*member,
                 const Binding<kit::TerminalOptions> &options);
inline QWidget *groupOf(QFormLayout *rows) { return rows->parentWidget(); }

} // namespace app
