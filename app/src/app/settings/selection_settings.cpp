/*
 * The Selection page's two groups: how the mouse selects, and how selections reach clipboards.
 */
#include "app/settings/selection_settings.h"

#include "app/settings/choice_picker.h"
#include "app/settings/option_check_box.h"

namespace app {

namespace {

using kit::MouseButtonPreset;
using kit::TerminalFlag;

// Windows first, as people know it best; the stored value is what counts, not the order.
std::vector<Choice<MouseButtonPreset>> presetChoices()
{
    std::vector<Choice<MouseButtonPreset>> choices;
    for (MouseButtonPreset p :
         {MouseButtonPreset::windows, MouseButtonPreset::compromise, MouseButtonPreset::xterm})
        choices.push_back({p, choiceText(p)});
    return choices;
}

} // namespace

SelectionSettings::SelectionSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent)
    : SettingsPage(parent)
{
    reportAs("selection");

    QFormLayout *mouse = addProbedGroup("selection-mode", QStringLiteral("Mouse"));
    addLabelledRow(mouse, modelText(kit::label(kit::TerminalValue::mouse_is_xterm)),
                   new ChoicePicker<MouseButtonPreset>(
                       presetChoices(),
                       options.lens<MouseButtonPreset>(
                           [](const kit::TerminalOptions &o) { return o.mouseButtonPreset(); },
                           [](kit::TerminalOptions &o, MouseButtonPreset p) { o.setMouseButtonPreset(p); })));
    for (TerminalFlag flag : {TerminalFlag::rect_select, TerminalFlag::mouse_override})
        mouse->addRow(new FlagCheckBox(flag, options));

    QFormLayout *clipboard = addProbedGroup("selection-clipboard", QStringLiteral("Copy and paste"));
    for (TerminalFlag flag : {TerminalFlag::mouseautocopy, TerminalFlag::paste_controls})
        clipboard->addRow(new FlagCheckBox(flag, options));
}

} // namespace app
