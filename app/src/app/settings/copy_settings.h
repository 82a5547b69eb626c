/*
 * CopySettings: the "Window/Selection/Copy" page over the terminal record: the three clipboard
 * sections in their fixed order (mouse paste target, Control+Shift C/V, Control/Shift+Insert),
 * each a picker and the name of its named clipboard, then the word-class table
 * (word_class_editor.h). A blank name is left for the record's validation to refuse.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/terminal_options.h"

namespace app {

class CopySettings : public SettingsPage {
    Q_OBJECT

public:
    explicit CopySettings(const Binding<kit::TerminalOptions> &options, QWidget *parent = nullptr);
};

} // namespace app
