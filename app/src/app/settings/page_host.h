/*
 * PageHost: what the settings pages and the configuration window's own panels need beyond the
 * configuration state they edit (model/configuration_state.h): the size editor's value while a
 * live session is reconfigured, the file choosers and the configuration window they open on. The
 * application's model is the host; PanelContext::of builds a page's context from it.
 */
#pragma once

#include "kit/records/terminal_dimensions.h"

#include <optional>

class QWidget;

namespace app {

class ConfigurationState;

class PageHost {
public:
    virtual ~PageHost() = default;

    virtual ConfigurationState &configuration() = 0;
    // While reconfiguring: the pending size, else the reconfigured session's grid; setting it
    // sets the pending size.
    virtual std::optional<kit::TerminalDimensions> liveDimensions() const = 0;
    virtual void setLiveDimensions(std::optional<kit::TerminalDimensions> dimensions) = 0;
    // Window-modal file dialogs that write the chosen path into the draft when the user
    // accepts: the session's private key (false) or the SSH jump host's (true), the user
    // certificate, the session log file.
    virtual void chooseKey(bool jumpHost) = 0;
    virtual void chooseUserCertificate() = 0;
    virtual void chooseLogFile() = 0;
    // The configuration window, once it has been on screen; none before.
    virtual QWidget *configurationWindow() const = 0;
};

} // namespace app
