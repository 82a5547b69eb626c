/*
 * What the Telnet and Rlogin option suites share: the driver's listener ports per case; a case's
 * saved profile through Save, Load, a reload and an archive; its connection through the model; the wait for the listener's marker,
 * the typed acknowledgement and the connection's end; and the untouched SSH trust file.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;
class TerminalWindowController;

namespace verification {

struct PrivateFixtureRefusals;

// The "ports" member (case key to port) of the private fixture file the variable names.
std::map<std::string, std::int64_t> readFixturePorts(const char *variable, std::string_view folderPrefix,
                                                     const PrivateFixtureRefusals &refusals);

// The explicit transport preferences the transport suites store: no-delay off, TCP keepalives
// on, keepalives every 30 s, and the given compression and terminal type.
void setExplicitTransportPreferences(kit::ConnectionProfile &profile, bool compression,
                                     std::string terminalType);

// A listener's marker line, what the scenario types once it shows, and the failure sentence
// that the terminal text follows.
struct NativeHandshake {
    std::string marker;
    std::string acknowledgement;
    std::string failure;
};

// A case's failure sentences, and for a case that is restarted the draft edits made before
// Restart Session, each a write of its own.
struct NativeCase {
    kit::ConnectionProfile profile;
    NativeHandshake handshake;
    std::string persistenceFailure;
    std::string connectFailure;
    std::string restartFailure;
    std::vector<std::function<void(kit::ConnectionProfile &)>> restartEdits;
};

// Save, then Load over a blank draft, a fresh model's saved sessions and a one-profile archive
// each give the profile back whole; the draft connected with no window to restart; the finish
// wait. With restart edits: the edits, Restart Session, the window's recorded profile still the
// case's, and the finish wait again. Store and archive errors pass unchanged.
Task<> runNativeCase(AppModel &model, NativeCase run);

// Up to 600 passes of 20 ms while the window's current session has a child: the acknowledgement
// typed once the marker is a line of the terminal text. Passes when the child has ended with
// the marker shown, no host-key or authentication sheet and both pseudo-terminal descriptors
// closed; otherwise the session is stopped and the failure thrown with the text after it.
Task<> finishNativeCase(TerminalWindowController &controller, NativeHandshake handshake);

} // namespace verification
} // namespace app
