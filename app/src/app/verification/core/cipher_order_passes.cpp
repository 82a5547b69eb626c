/*
 * The cipher-order scenarios' shared passes (cipher_order_passes.h).
 */
#include "app/verification/core/cipher_order_passes.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/cancelled_warning.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/launched_to_end.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/require.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

std::array<LoggedTogether, 2> negotiatedBothWays(std::string_view cipher)
{
    return {LoggedTogether{cipher, "outbound encryption"}, LoggedTogether{cipher, "inbound encryption"}};
}

std::string backendCipherSettings()
{
    return storedOrderSettings("Cipher", kit::SSHCipherOrder.identifiers());
}

void liveCipherPageWithheld(AppModel &model)
{
    model.changeSettings();
    require(!model.categoryAvailable(cipherCategory), "Live Cipher unexpectedly enabled");
    model.cancelConfiguration();
}

Task<> inheritStoredCipherOrder(AppModel &model, kit::ConnectionProfile missing, std::string marker,
                                std::string cipher, WaitSleep sleep)
{
    // Written before the launch: the helper reads its stored settings as it starts.
    writeHelperDefaultSettings(model.storageDirectory(), backendCipherSettings());
    Task<TerminalWindowController *> ended = launchedToEnd(
        model, std::move(missing), std::move(marker), "Inherited cipher launch failed", std::move(sleep));
    const TerminalWindowController *window = co_await ended;
    require(loggedEach(window->workspace().session().eventLog(), negotiatedBothWays(cipher)),
            "Cipher backend inheritance lost");
}

Task<> cancelWarnedCipherOrder(AppModel &model, kit::ConnectionProfile warned, std::string marker,
                               WaitSleep sleep)
{
    Task<TerminalWindowController *> cancelled = cancelWarnedLaunch(
        model, std::move(warned), std::move(marker),
        {{"Cipher Cancel launch failed", "Cipher Cancel warning missing", weakAlgorithmPending},
         "Cipher Cancel continued or trust changed",
         true},
        std::move(sleep));
    co_await cancelled;
}

} // namespace app::verification
