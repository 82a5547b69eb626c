/*
 * The page registry's types: what a settings page or own panel is built with (PanelContext, with
 * bindings into the configuration state's draft) and the table of builders by ConfigurationPage. Bindings read
 * the stored record or its defaults and store a complete record only on a real change, so showing
 * a page never adds a record. Each page file adds its rows; the configuration window
 * (config/panel_dispatch.h) builds the current category's page from the table.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/configuration_page.h"

#include "kit/records/connection_options.h"
#include "kit/records/connection_profile.h"
#include "kit/records/logging_options.h"
#include "kit/records/serial_options.h"
#include "kit/base/shared_enums.h"
#include "kit/records/terminal_options.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace app {

class ConfigurationState;
class PageHost;
class UndoRegistry;

// What a page is built with, read from the host when the panel is built.
struct PanelContext {
    ConfigurationState *configuration = nullptr;
    PageHost *host = nullptr; // the choosers

    std::string category;
    kit::ConnectionKind kind = kit::ConnectionKind::ssh;
    bool reconfiguring = false;
    Binding<kit::TerminalOptions> terminalOptions;
    Binding<kit::ConnectionOptions> connectionOptions;
    Binding<kit::LoggingOptions> loggingOptions;
    Binding<kit::SerialOptions> serialOptions;
    Binding<std::string> username; // the draft's auto-login user name
    Binding<bool> optionAsMeta; // the application-wide setting, not the draft
    // What the configuration window lends its panels; absent outside a window.
    UndoRegistry *undo = nullptr;
    std::function<void()> openDraft;
    // The size a reconfiguration asks of the running terminal, not the draft's opening size.
    Binding<std::optional<kit::TerminalDimensions>> liveDimensions;

    static PanelContext of(PageHost &host);
};

// A binding over one member of the draft profile; a write that changes nothing stores nothing.
// Made for the text and whole-number members.
template <typename T>
Binding<T> draftField(ConfigurationState &state, T kit::ConnectionProfile::*member);

using PageBuilder = std::function<QWidget *(const PanelContext &)>;
using PageBuilders = std::map<ConfigurationPage, PageBuilder>;

} // namespace app
