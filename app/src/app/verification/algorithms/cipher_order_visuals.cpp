/*
 * The cipher-order scenario's pictures (cipher_order_frame.h): the Cipher page of the
 * configuration window for an explicit order, the helper's inherited order and a non-SSH draft,
 * light then dark; the remaining run takes only the dark pictures of the first two, without
 * requiring focus. No capture may change the window's frame.
 */
#include "app/verification/algorithms/cipher_order_frame.h"
#include "app/verification/core/cipher_order_passes.h"
#include "app/verification/core/order_page_captures.h"

namespace app::verification {

Task<> cipherOrderVisuals(CipherOrderRun &run)
{
    const bool remaining = run.modes.layoutRemaining;
    OrderPageVariants variants{&kit::ConnectionOptions::sshCipherOrder, explicitCipherOrder(), "cipher",
                               "Cipher resized Configuration", !remaining};
    if (remaining)
        variants.taken = takenWhenLayoutRemaining;
    const OrderPage page = showOrderPage(run.model, cipherCategory, run.profile);
    Task<> captured =
        captureOrderPageVariants(run.model, page, run.directory, std::move(variants), run.sleep);
    co_await captured;
}

} // namespace app::verification
