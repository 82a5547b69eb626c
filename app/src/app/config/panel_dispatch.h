/*
 * The right-hand panel of the configuration window: the page of the current category
 * (configuration_page.h) built with bindings into the model's draft. Bindings read the stored
 * record or its defaults and store a complete record only on a real change, so showing a page
 * never adds a record. Pages register in standardPages(); a page this build does not have yet
 * shows the unavailable notice. ContentView puts the result in its scroll area.
 */
#pragma once

#include "app/config/configuration_page.h"
#include "app/settings/binding.h"

#include "kit/connection_options.h"
#include "kit/connection_profile.h"
#include "kit/logging_options.h"
#include "kit/serial_options.h"
#include "kit/shared_enums.h"
#include "kit/terminal_options.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace app {

class AppModel;
class UndoRegistry;

// What a page is built with, read from the model when the panel is built.
struct PanelContext {
    AppModel *model = nullptr;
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

    static PanelContext of(AppModel &model);
};

// A binding over one member of the draft profile; a write that changes nothing stores nothing.
// Made for the text and whole-number members.
template <typename T>
Binding<T> draftField(AppModel &model, T kit::ConnectionProfile::*member);

using PageBuilder = std::function<QWidget *(const PanelContext &)>;
using PageBuilders = std::map<ConfigurationPage, PageBuilder>;

// The pages and own panels this build has; each settings page adds its row here.
const PageBuilders &standardPages();

// The notice shown where a category has no page.
inline constexpr char unavailableNotice[] = "These options are not available in this build.";

// The panel of the context's category: nothing at all for Session while reconfiguring, the
// page with the framing its category asks for, or the unavailable notice.
QWidget *buildPanel(const PanelContext &context, const PageBuilders &pages = standardPages());

} // namespace app
