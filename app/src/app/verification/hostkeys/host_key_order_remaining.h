/*
 * The host-key order scenario's last two phases, after the configuration page: a session with
 * neither an order nor a pin of its own takes the order stored in the helper's own Default
 * Settings (ed25519 first) and meets the ordinary host-key sheet, answered Connect Once; then the
 * base profile with a pin that matches nothing is refused by the helper itself, with no sheet,
 * no output and no trust written (both through core/host_key_order_passes.h). The phases
 * themselves are declared with the frame.
 */
#pragma once

#include "kit/records/connection_profile.h"

namespace app::verification {

// The base profile without its host-key order and its pins.
kit::ConnectionProfile inheritedHostKeyProfile(kit::ConnectionProfile base);

} // namespace app::verification
