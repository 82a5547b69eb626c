/*
 * Shared pieces of the window tests: a running session (a child that sleeps) whose helper
 * requests arrive on a socket pair the test holds the helper's end of, shown on a top-level
 * window, and the answers the helper end reads back.
 */
#pragma once

#include "../../kit/wire_test_support.h"
#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "app/session/terminal_session.h"

#include "kit/channel/application_message.h"
#include "kit/channel/helper_channel_end.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace app_test {

inline app::NativePermissions sshPermissions(std::optional<kit::ProxyOptions> proxy = std::nullopt)
{
    app::NativePermissions permissions;
    permissions.hostKeys = true;
    permissions.authentication = true;
    permissions.warnings = true;
    permissions.connectionProxy = std::move(proxy);
    return permissions;
}

inline kit::ProxyOptions proxyThrough(kit::ProxyMethod method, std::string host, int port)
{
    kit::ProxyOptions proxy;
    proxy.method = method;
    proxy.host = std::move(host);
    proxy.port = port;
    return proxy;
}

inline kit::SSHAlgorithmWarning algorithmWarning(std::uint32_t id, bool jumpHost = false)
{
    kit::SSHAlgorithmWarning w;
    w.id = id;
    w.isJumpHost = jumpHost;
    w.items = {{kit::SSHDialogItem::Kind::paragraph, "The cipher 3des-cbc is below the threshold."}};
    return w;
}

struct PromptSession {
    kit_test::SocketPair pair;
    std::optional<kit::HelperChannelEnd> helper;
    std::unique_ptr<app::TerminalSession> session;

    explicit PromptSession(app::NativePermissions permissions = sshPermissions(),
                           std::optional<std::string> serverIdentity = std::nullopt,
                           kit::TerminalOptions options = {})
    {
        ensureApplication();
        session = std::make_unique<app::TerminalSession>(std::move(options));
        app::LaunchRequest request = launchRequest("/bin/sleep", {"60"});
        request.sshServerIdentity = std::move(serverIdentity);
        session->launch(request, {});
        helper.emplace(pair.release(1));
        session->nativeRequests().begin(kit::HelperEventChannel(pair.release(0), -1), std::move(permissions));
    }

    // The helper sends the message and the session takes it in at once.
    void send(kit::HelperMessage::Value value)
    {
        helper->send(kit::HelperMessage{std::move(value)});
        session->nativeRequests().tick();
    }
    std::vector<kit::ApplicationMessage> answers() { return helper->poll(); }
};

// What the event loop does once control returns to it: objects given to deleteLater() go.
inline void deleteLaterObjects() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A shown top-level window for the sheets.
inline std::unique_ptr<QWidget> shownWindow()
{
    ensureApplication();
    auto window = std::make_unique<QWidget>();
    window->resize(900, 600);
    window->show();
    return window;
}

} // namespace app_test
