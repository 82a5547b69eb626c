/*
 * The pinned host-key scenario's fixture and pins: the shared pinned-connection fixture
 * (core/pinned_fixture.h) with this scenario's refusals, and the decoy pin, which has the form
 * of a real pin and matches no key.
 */
#pragma once

#include "app/verification/core/pinned_fixture.h"

#include <string>

namespace app::verification {

inline constexpr char missingPinFixture[] = "Missing private pin fixture";
inline constexpr char pinKeyNotPrivate[] = "Pin fixture key must stay private";

// readHostKeyFixture with "Missing private pin fixture" and "Pin fixture key must stay private".
PinFixture readPinFixture();

// "SHA256:" and the unpadded Base64 of 32 equal bytes: 50 characters, stable.
std::string decoyPin();

} // namespace app::verification
