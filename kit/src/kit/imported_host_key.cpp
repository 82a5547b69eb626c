/*
 * The derived texts of ImportedHostKey (imported_host_key.h).
 */
#include "kit/imported_host_key.h"

#include "kit/key_fingerprint.h"

#include <array>
#include <string_view>

namespace kit {

namespace {

struct TypeName {
    std::string_view type;
    std::string_view display;
};

constexpr std::array typeNames{
    TypeName{"rsa2", "RSA"},
    TypeName{"dss", "DSA (legacy)"},
    TypeName{"ssh-ed25519", "Ed25519"},
    TypeName{"ssh-ed448", "Ed448"},
    TypeName{"ecdsa-sha2-nistp256", "ECDSA P-256"},
    TypeName{"ecdsa-sha2-nistp384", "ECDSA P-384"},
    TypeName{"ecdsa-sha2-nistp521", "ECDSA P-521"},
};

} // namespace

std::string ImportedHostKey::id() const
{
    return type + "@" + std::to_string(port) + ":" + host;
}

std::string ImportedHostKey::line() const
{
    return id() + " " + cache + "\n";
}

std::string ImportedHostKey::fingerprint() const
{
    return sha256Fingerprint(blob);
}

std::string ImportedHostKey::displayType() const
{
    for (const TypeName &name : typeNames)
        if (name.type == type)
            return std::string(name.display);
    return type;
}

} // namespace kit
