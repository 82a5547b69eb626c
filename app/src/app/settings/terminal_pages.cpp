/*
 * The dispatch rows of the Logging, Terminal, Window and Keyboard pages.
 */
#include "app/settings/terminal_pages.h"

#include "app/settings/page_host.h"
#include "app/settings/connection_pages.h"
#include "app/settings/keyboard_settings.h"
#include "app/settings/logging_settings.h"
#include "app/settings/terminal_settings.h"

namespace app {

void addTerminalPages(PageBuilders &pages)
{
    using P = ConfigurationPage;
    pages[P::logging] = [](const PanelContext &c) {
        PageHost *host = c.host;
        return following(new LoggingSettings(c.loggingOptions,
                                             [host] {
                                                 if (host)
                                                     host->chooseLogFile();
                                             }),
                         c);
    };
    pages[P::terminal] = [](const PanelContext &c) {
        // A running session is resized to the live size; a new one opens at the draft's.
        const Binding<TerminalSettings::Size> size =
            c.reconfiguring ? c.liveDimensions
                            : c.terminalOptions.field(&kit::TerminalOptions::initialDimensions);
        return following(new TerminalSettings(c.terminalOptions, c.category, size, c.reconfiguring),
                         c);
    };
    pages[P::keyboard] = [](const PanelContext &c) {
        return following(new KeyboardSettings(c.terminalOptions, c.optionAsMeta), c);
    };
}

} // namespace app
