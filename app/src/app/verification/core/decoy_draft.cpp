/*
 * The decoy draft (decoy_draft.h).
 */
#include "app/verification/core/decoy_draft.h"

namespace app::verification {

kit::ConnectionProfile decoyDraft()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, decoyHost, std::nullopt, "", "", 9600);
}

} // namespace app::verification
