/*
 * The dispatch rows of the Logging, Terminal, Window and Keyboard pages.
 */
#include "app/settings/terminal_pages.h"

#include "app/settings/bell_settings.h"
#include "app/settings/connection_pages.h"
#include "app/settings/keyboard_settings.h"
#include "app/settings/logging_settings.h"
#include "app/settings/page_host.h"
#include "app/settings/terminal_feature_settings.h"
#include "app/settings/terminal_settings.h"
#include "app/settings/window_behaviour_settings.h"
#include "app/settings/window_settings.h"

#include <functional>
#include <map>
#include <string>

namespace app {

namespace {

using RecordPage = std::function<SettingsPage *(const PanelContext &)>;

// The pages over the terminal record, one per category.
const std::map<std::string, RecordPage, std::less<>> &terminalRecordPages()
{
    static const std::map<std::string, RecordPage, std::less<>> pages = {
        {"Terminal",
         [](const PanelContext &c) { return new TerminalSettings(c.terminalOptions, c.reconfiguring); }},
        {"Terminal/Bell", [](const PanelContext &c) { return new BellSettings(c.terminalOptions); }},
        {"Terminal/Features",
         [](const PanelContext &c) { return new TerminalFeatureSettings(c.terminalOptions); }},
        {"Window",
         [](const PanelContext &c) {
             // A running session is resized to the live size; a new one opens at the draft's.
             const Binding<WindowSettings::Size> size =
                 c.reconfiguring ? c.liveDimensions
                                 : c.terminalOptions.field(&kit::TerminalOptions::initialDimensions);
             return new WindowSettings(c.terminalOptions, size, c.reconfiguring);
         }},
        {"Window/Behaviour",
         [](const PanelContext &c) { return new WindowBehaviourSettings(c.terminalOptions); }},
    };
    return pages;
}

} // namespace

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
    pages[P::terminal] = [](const PanelContext &c) -> QWidget * {
        const auto page = terminalRecordPages().find(c.category);
        if (page == terminalRecordPages().end())
            return new QWidget;
        return following(page->second(c), c);
    };
    pages[P::keyboard] = [](const PanelContext &c) {
        return following(new KeyboardSettings(c.terminalOptions, c.optionAsMeta), c);
    };
}

} // namespace app
