/*
 * The "Terminal" page (terminal_settings.h).
 */
#include "app/settings/terminal_settings.h"

#include "app/settings/option_text_field.h"
#include "app/settings/terminal_option_rows.h"

#include <QLabel>

namespace app {

using Options = kit::TerminalOptions;
using kit::TerminalFlag;
using kit::TerminalValue;

TerminalSettings::TerminalSettings(const Binding<Options> &options, bool reconfiguring, QWidget *parent)
    : SettingsPage(parent)
{
    QFormLayout *terminal = addGroup(QStringLiteral("Terminal options"));
    addFlags(terminal,
             {TerminalFlag::wrap_mode, TerminalFlag::dec_om, TerminalFlag::lfhascr, TerminalFlag::crhaslf,
              TerminalFlag::bce, TerminalFlag::blinktext},
             options);
    addLabelledRow(terminal, QStringLiteral("Answerback to ^E"),
                   new OptionTextField(options.field(&Options::answerback)));

    // The session's line discipline is fixed once it runs.
    QFormLayout *modes = addGroup(QStringLiteral("Line discipline"));
    const std::vector<Choice<std::int64_t>> localModes{
        {2, QStringLiteral("Auto")}, {0, QStringLiteral("Force on")}, {1, QStringLiteral("Force off")}};
    for (TerminalValue mode : {TerminalValue::localecho, TerminalValue::localedit})
        addValuePicker(modes, mode, localModes, options);
    auto *help = new QLabel(
        QStringLiteral("Applies when opening a session. Auto preserves backend behavior. Remote echo is "
                       "independent; local programs may change their terminal modes."));
    help->setWordWrap(true);
    modes->addRow(help);
    groupOf(modes)->setEnabled(!reconfiguring);
}

} // namespace app
