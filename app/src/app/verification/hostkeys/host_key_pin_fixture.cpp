/*
 * The pinned host-key fixture and the decoy pin (host_key_pin_fixture.h).
 */
#include "app/verification/hostkeys/host_key_pin_fixture.h"

#include "bytes/base64.h"

#include <array>
#include <cstdint>

namespace app::verification {

namespace {

// Any byte serves; a fixture whose fingerprint happens to be this pin is refused.
constexpr std::uint8_t decoyByte = 0x5a;

} // namespace

PinFixture readPinFixture() { return readHostKeyFixture({missingPinFixture, pinKeyNotPrivate}); }

std::string decoyPin()
{
    std::array<std::uint8_t, 32> bytes{};
    bytes.fill(decoyByte);
    return "SHA256:" + common::base64EncodeUnpadded(bytes);
}

} // namespace app::verification
