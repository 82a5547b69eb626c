/*
 * LiveReconfiguration: "Change Settings…" on a running session. It lends the session's terminal
 * and logging options to the configuration state as the draft and keeps the user's own draft,
 * saved name, selection and category as its backup record; "Apply" hands the edited options to
 * the session and its window (found through the WindowRegistry); finishing gives the backup back.
 */
#pragma once

#include "kit/records/connection_profile.h"
#include "kit/base/uuid.h"

#include <QPointer>
#include <QSize>

#include <optional>
#include <string>

namespace app {

class ConfigurationState;
class TerminalSession;
class TerminalWindowController;
class WindowRegistry;

class LiveReconfiguration {
public:
    LiveReconfiguration(ConfigurationState &configuration, WindowRegistry &windows);

    // The session being reconfigured, while it lives.
    TerminalSession *session() const;
    // The window showing that session, if it is still listed.
    TerminalWindowController *window() const;

    // The size editor's value while reconfiguring: the pending size, else the reconfigured
    // session's grid; setting it sets the pending size.
    std::optional<kit::TerminalDimensions> liveDimensions() const;
    void setLiveDimensions(std::optional<kit::TerminalDimensions> dimensions);

    // "Change Settings…": lends the current running session's options to the configuration
    // window as the draft, keeping the user's own draft to give back.
    void changeSettings();
    // "Apply": the draft's terminal and logging options go to the reconfigured session and its
    // window; problems go to connectionError and keep the reconfiguration open.
    void applySettings();
    // Ends a live reconfiguration and restores the configuration window's state.
    void finish();
    // While reconfiguring, the size editor's value may have moved with the window: announced
    // as a change of liveDimensions().
    void terminalResized();

private:
    // What the configuration window showed before the draft was lent.
    struct Backup {
        kit::ConnectionProfile draft;
        std::string savedName;
        std::optional<kit::Uuid> selection;
        std::string category;
    };
    // Whether the options move the grid's border, padding or scroll bar in that window.
    bool canvasChanges(const TerminalWindowController &controller, const kit::TerminalOptions &options) const;
    // The window content for the pending size under the options; absent without one. Throws
    // the window's sentence when it cannot be had.
    std::optional<QSize> requestedContentSize(TerminalWindowController &controller,
                                              const kit::TerminalOptions &options) const;
    void applyLiveSize(TerminalWindowController &controller, QSize content);

    ConfigurationState &configuration_;
    WindowRegistry &windows_;
    QPointer<TerminalSession> session_;
    std::optional<Backup> backup_;
};

} // namespace app
