/*
 * The "Terminal/Features" page (terminal_feature_settings.h).
 */
#include "app/settings/terminal_feature_settings.h"

#include "app/settings/terminal_option_rows.h"

namespace app {

using Options = kit::TerminalOptions;
using kit::TerminalFlag;
using kit::TerminalValue;

TerminalFeatureSettings::TerminalFeatureSettings(const Binding<Options> &options, QWidget *parent)
    : SettingsPage(parent)
{
    QFormLayout *features = addGroup(QStringLiteral("Terminal features"));
    addFlags(features,
             {TerminalFlag::no_applic_k, TerminalFlag::no_applic_c, TerminalFlag::no_mouse_rep,
              TerminalFlag::no_alt_screen, TerminalFlag::no_remote_wintitle, TerminalFlag::no_remote_resize,
              TerminalFlag::no_remote_clearscroll, TerminalFlag::no_dbackspace,
              TerminalFlag::no_remote_charset, TerminalFlag::no_arabicshaping, TerminalFlag::no_bidi,
              TerminalFlag::no_bracketed_paste},
             options);
    addValuePicker(features, TerminalValue::remote_qtitle_action,
                   {{0, QStringLiteral("No response")},
                    {1, QStringLiteral("Empty title (default)")},
                    {2, QStringLiteral("Terminal title")}},
                   options);
}

} // namespace app
