/*
 * The key-exchange order scenario: its two mode flags, its fixture, the captured order
 * (dh-group14-sha1 first) and the warning order (WARN, then ecdh), the pinned data re-key profile
 * every phase starts from, the Diffie-Hellman line its sessions must log, and the finish line.
 * The full run proves the lifecycle, every run but the layout one the warning; all of them take
 * the Kex page's pictures in between.
 */
#pragma once

#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/pinned_fixture.h"

#include "kit/records/connection_profile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

inline constexpr char missingKexFixture[] = "Missing KEX fixture";
inline constexpr char kexFixtureKeyNotPrivate[] = "KEX fixture key must stay private";
inline constexpr char kexOrderMarker[] = "KEX_ORDER_OK";

// From APP_SNAPSHOT_SUITE: "kex-order" sets full, "kex-order-layout" layout; "kex-order-visual"
// sets neither.
struct KexOrderModes {
    bool full = false;
    bool layout = false;
};

KexOrderModes kexOrderModes();

// readHostKeyFixture with "Missing KEX fixture" and the key rule's own sentence.
PinFixture readKexOrderFixture();

// dh-group14-sha1, then the stock key-exchange identifiers without it: the WARN marker stays.
std::vector<std::string> capturedKexOrder();
// WARN, then ecdh, then the rest in stock order: every exchange is below the marker.
std::vector<std::string> warningKexOrder();

// "KEX order": the data re-key session to the fixture with its marker KEX_ORDER_OK, pinned to
// the fixture's fingerprint, with the captured order.
kit::ConnectionProfile kexOrderProfile(const PinFixture &fixture);
// The profile, its id and every other field kept, with this order (none: the helper's).
kit::ConnectionProfile withKexOrder(kit::ConnectionProfile profile,
                                    std::optional<std::vector<std::string>> order);

// The group a Diffie-Hellman exchange logs beside the data re-key line.
inline const LoggedTogether diffieHellman{"Diffie-Hellman"};

// "PASS KEX lifecycle and warning checks" in full mode, "PASS KEX remaining visual checks"
// otherwise, then "; SNAPSHOT done " and the folder.
std::string kexOrderFinishLine(const KexOrderModes &modes, std::string_view directory);

} // namespace app::verification
