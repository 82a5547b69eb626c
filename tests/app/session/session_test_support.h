/*
 * Shared pieces of the session tests: a launch request whose helper storage folder lives in a
 * temporary folder removed when the test program ends, a look into a session's event log, and
 * the helper's requests the tests send through the python3 stand-in helper.
 */
#pragma once

#include "../../kit/kit_test_support.h"

#include "app/session/launch_environment.h"
#include "app/session/terminal_session.h"

#include "kit/channel/helper_message.h"
#include "../../shared/test_paths.h"

#include <algorithm>
#include <string>
#include <vector>

namespace app_test {

inline const std::filesystem::path &helperStorage()
{
    static const kit_test::TemporaryFolder folder;
    static const std::filesystem::path storage = folder / "Morva";
    return storage;
}

// `path` run with `arguments` behind its own name, with every launch flag off.
inline app::LaunchRequest launchRequest(std::string path, std::vector<std::string> arguments,
                                        std::string title = "Test")
{
    app::LaunchRequest request;
    request.path = std::move(path);
    request.arguments = std::move(arguments);
    request.title = std::move(title);
    request.storageDirectory = helperStorage();
    return request;
}

// The launch flags of an SSH session: events collected and every native request on.
inline app::LaunchFlags sshLaunchFlags()
{
    app::LaunchFlags flags;
    flags.collectEvents = true;
    flags.nativeRekey = true;
    flags.nativeHostKeys = true;
    flags.nativeAuthentication = true;
    flags.nativeWarnings = true;
    return flags;
}

// The python3 stand-in helper that follows its steps on the event channel.
inline const std::string fakeHelper = test_support::testData() + "/fake_helper.py";

// Its step "send:HEX" with the message's payload (the helper frames it itself).
inline std::string sendStep(kit::HelperMessage::Value value)
{
    const common::SecretBytes frame = kit::HelperMessage{std::move(value)}.frame();
    static const char digits[] = "0123456789abcdef";
    std::string step = "send:";
    for (std::size_t i = 4; i < frame.size(); ++i) {
        step += digits[frame[i] >> 4];
        step += digits[frame[i] & 15];
    }
    return step;
}

inline bool logged(const app::TerminalSession &session, std::string_view line)
{
    const auto &events = session.eventLog().events();
    return std::any_of(events.begin(), events.end(),
                       [&](const kit::SessionEvent &e) { return e.message == line; });
}

inline kit::SSHHostKeyRequest hostKeyRequest(std::uint32_t id, bool jumpHost = false)
{
    kit::SSHHostKeyRequest r;
    r.id = id;
    r.isJumpHost = jumpHost;
    r.host = "127.0.0.1";
    r.port = 22;
    r.algorithm = "ssh-ed25519";
    r.items = {{kit::SSHDialogItem::Kind::paragraph, "The server's host key is not cached."}};
    return r;
}

inline kit::SSHAuthenticationRequest authenticationRequest(
    std::uint32_t id,
    kit::SSHAuthenticationRequest::Scope scope = kit::SSHAuthenticationRequest::Scope::destination)
{
    kit::SSHAuthenticationRequest r;
    r.id = id;
    r.scope = scope;
    r.name = "Password";
    r.prompts = {{"Password: ", false}};
    return r;
}

} // namespace app_test
