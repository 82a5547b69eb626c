/*
 * The pinned host that the host-key frame tests build their profiles and runs from.
 */
#pragma once

#include "app/verification/core/pinned_fixture.h"

namespace hostkeys_test {

inline app::verification::PinFixture samplePinFixture() { return {2222, "/k/user", "SHA256:fixture", "/k"}; }

} // namespace hostkeys_test
