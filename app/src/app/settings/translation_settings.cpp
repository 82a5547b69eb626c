/*
 * The Translation page's groups: character set, and line drawing.
 */
#include "app/settings/translation_settings.h"

#include "app/settings/choice_picker.h"
#include "app/settings/option_check_box.h"
#include "app/settings/value_picker.h"

#include <string>

namespace app {

namespace {

using kit::TerminalFlag;
using kit::TerminalValue;

std::vector<Choice<std::string>> encodingChoices()
{
    std::vector<Choice<std::string>> choices;
    for (std::string_view encoding : kit::TerminalOptions::supportedEncodings)
        choices.push_back({std::string(encoding), modelText(encoding)});
    return choices;
}

} // namespace

TranslationSettings::TranslationSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent)
    : SettingsPage(parent)
{
    reportAs("translation");

    QFormLayout *charset = addProbedGroup("encoding", QStringLiteral("Character set"));
    addLabelledRow(charset, QStringLiteral("Remote character set"),
                   new ChoicePicker<std::string>(encodingChoices(),
                                                 options.field(&kit::TerminalOptions::remoteEncoding)));
    charset->addRow(new FlagCheckBox(TerminalFlag::cjk_ambig_wide, options));

    QFormLayout *lines = addProbedGroup("line-drawing", QStringLiteral("Line drawing"));
    addLabelledRow(lines, ValuePicker::labelOf(TerminalValue::vtmode),
                   new ValuePicker(TerminalValue::vtmode,
                                   {{3, QStringLiteral("Plain characters")}, {4, QStringLiteral("Unicode")}},
                                   options));
    for (TerminalFlag flag : {TerminalFlag::utf8linedraw, TerminalFlag::rawcnp})
        lines->addRow(new FlagCheckBox(flag, options));
}

} // namespace app
