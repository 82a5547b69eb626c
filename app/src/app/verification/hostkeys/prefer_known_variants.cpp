/*
 * The prefer-known variants (prefer_known_variants.h).
 */
#include "app/verification/hostkeys/prefer_known_variants.h"

#include "app/verification/core/preferred_order.h"
#include "app/verification/hostkeys/prefer_known_frame.h"

#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

namespace {

constexpr std::size_t pinDigits = 43;

} // namespace

std::string placeholderPin() { return "SHA256:" + std::string(pinDigits, 'A'); }

std::string preferKnownDefaults(bool enabled)
{
    std::string text = "Present=1\nPreferKnownHostKeys=";
    text += enabled ? '1' : '0';
    text += '\n';
    return text;
}

std::vector<std::string> weakCachedHostKeyOrder()
{
    return preferredFirst("ed25519", preferredFirst(kit::sshWarningMarker, preferKnownHostKeyOrder()));
}

kit::ConnectionProfile withPolicyAndPins(kit::ConnectionProfile profile, std::optional<bool> policy,
                                         std::optional<std::string> pins)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.sshPreferKnownHostKeys = policy;
    options.hostKeyPinsText = std::move(pins);
    profile.setConnectionOptions(std::move(options));
    return profile;
}

kit::ConnectionProfile weakCachedProfile(kit::ConnectionProfile profile)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.hostKeyPinsText = std::nullopt;
    options.sshHostKeyOrder = weakCachedHostKeyOrder();
    profile.setConnectionOptions(std::move(options));
    return profile;
}

kit::ConnectionProfile preferKnownVariant(kit::ConnectionProfile built, const ImportedProfiles &imported,
                                          bool windows, std::string_view session)
{
    return windows ? importedSession(imported, session) : built;
}

} // namespace app::verification
