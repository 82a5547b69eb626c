/*
 * The cipher-order scenario's lifecycle (cipher_order_frame.h): the explicit order through Save,
 * Load, a second model's reload, a one-profile archive and Default Settings; a launch whose live
 * Change Settings withholds the Cipher page; ChaCha20 negotiated both ways beside the data re-key;
 * then Restart past a draft with the stock order, which must relaunch the captured order.
 */
#include "app/verification/algorithms/cipher_order_frame.h"
#include "app/verification/core/order_lifecycle.h"
#include "app/verification/core/cipher_order_passes.h"

#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

Task<> cipherOrderLifecycle(CipherOrderRun &run)
{
    const auto chacha20 = negotiatedBothWays("ChaCha20");
    OrderLifecycle lifecycle{"Cipher", &kit::ConnectionOptions::sshCipherOrder,
                             kit::SSHCipherOrder.identifiers(), cipherOrderMarker,
                             std::vector<LoggedTogether>(chacha20.begin(), chacha20.end())};
    lifecycle.launched = liveCipherPageWithheld;
    Task<> checked = orderLifecycle(run.model, run.profile, std::move(lifecycle), run.sleep);
    co_await checked;
}

} // namespace app::verification
