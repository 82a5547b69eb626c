/*
 * The cipher-order scenario's warning phases (cipher_order_frame.h): the warned order raises the
 * weak-cipher sheet, captured in both appearances and answered Continue Once for each warning, so
 * the session finishes with neither its order nor any trust changed; a profile with no order
 * takes the helper's stored one, AES both ways; and Cancel on the same sheet ends the session
 * before its output.
 */
#include "app/verification/algorithms/cipher_order_frame.h"
#include "app/verification/core/cipher_order_passes.h"
#include "app/verification/core/continued_warning.h"

namespace app::verification {

Task<> cipherOrderWarnings(CipherOrderRun &run)
{
    Task<> continued =
        continueWarnedOrderOnce(run.model, withCipherOrder(run.profile, warnedCipherOrder()), run.directory,
                                {"cipher-warning", cipherOrderMarker, "Native Cipher warning missing",
                                 "Unexpected cipher warning kind", "No cipher warning answered",
                                 "Cipher warning changed preferences/trust"},
                                run.sleep);
    co_await continued;
    Task<> inherited = inheritStoredCipherOrder(run.model, withCipherOrder(run.profile, std::nullopt),
                                                cipherOrderMarker, "AES", run.sleep);
    co_await inherited;
    Task<> cancelled = cancelWarnedCipherOrder(run.model, withCipherOrder(run.profile, warnedCipherOrder()),
                                               cipherOrderMarker, run.sleep);
    co_await cancelled;
}

} // namespace app::verification
