/*
 * The cipher-order scenario's lifecycle (cipher_order_frame.h): the explicit order through Save,
 * Load, a second model's reload, a one-profile archive and Default Settings; a launch whose live
 * Change Settings withholds the Cipher page; ChaCha20 negotiated both ways beside the data re-key;
 * then Restart past a draft with the stock order, which must relaunch the captured order.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/algorithms/cipher_order_frame.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/ssh_algorithm_orders.h"

#include <QPointer>

namespace app::verification {

namespace {

bool negotiatedChaCha20(const TerminalWindowController &window)
{
    return exchanged(window, negotiatedBothWays("ChaCha20"));
}

bool newConfigurationsHaveExplicitOrder()
{
    const AppModel fresh;
    return fresh.draft().connectionOptions().sshCipherOrder == explicitCipherOrder();
}

void persist(CipherOrderRun &run)
{
    require(survivesPersistence(run.model, run.profile), "Cipher persistence failed");
    saveAsDefaultSettings(run.model, run.model.draft());
    require(newConfigurationsHaveExplicitOrder(), "Cipher defaults failed");
}

Task<> launchAndNegotiate(CipherOrderRun &run, TerminalWindowController &window)
{
    AppModel &model = run.model;
    model.changeSettings();
    require(!model.categoryAvailable(cipherCategory), "Live Cipher unexpectedly enabled");
    model.cancelConfiguration();
    Task<> first = cipherSessionFinished(run, window);
    co_await first;
    require(negotiatedChaCha20(window), "Cipher negotiation/rekey missing");
}

// The draft now says the stock order; the window must relaunch what it was started with.
Task<> restartWithCapturedOrder(CipherOrderRun &run, TerminalWindowController &window)
{
    AppModel &model = run.model;
    const QPointer<TerminalSession> launched = &window.workspace().session();
    model.activate(window);
    model.updateDraft([](kit::ConnectionProfile &draft) {
        draft = withCipherOrder(std::move(draft), kit::SSHCipherOrder.identifiers());
    });
    const TerminalWindowController *current = model.terminalController();
    require(current && current->workspace().canReconnect(), "Cipher Restart unavailable");
    model.reconnect();
    require(&window.workspace().session() != launched.data() && window.workspace().profile == run.profile,
            "Cipher Restart lost captured order");
    Task<> restarted = cipherSessionFinished(run, window);
    co_await restarted;
    require(negotiatedChaCha20(window), "Cipher Restart negotiation failed");
}

} // namespace

Task<> cipherOrderLifecycle(CipherOrderRun &run)
{
    persist(run);
    TerminalWindowController &window = launchCipherProfile(run, run.profile, "Cipher launch failed");
    Task<> negotiated = launchAndNegotiate(run, window);
    co_await negotiated;
    Task<> restarted = restartWithCapturedOrder(run, window);
    co_await restarted;
}

} // namespace app::verification
