/*
 * What the helpers know of SSH host keys, through the engine's helper-storage code: the trust file's
 * form of a key (cache type and text), whether one is on record, the trusted host certification
 * authorities (their records, with the match expression evaluated by the engine), and the
 * host-key algorithm order with the trusted ones first. The login (ssh_login.h) decides with it.
 */
#pragma once

#include "ssh/hostkey/host_certificate.h"
#include "ssh/transport/algorithm_order.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace route {

struct CachedHostKey {
    std::string type; // "ssh-ed25519", "rsa2", "ecdsa-sha2-nistp256", "dss", ...
    std::string text; // the key as the trust file holds it
};

// The trust file's form of a plain public-key blob; nothing for a key the engine cannot read.
std::optional<CachedHostKey> cachedForm(ssh::ByteView blob);

// The trust file's key type for a negotiated host-key algorithm ("rsa-sha2-512" gives "rsa2").
std::optional<std::string> cacheTypeOf(std::string_view algorithm);

// True when the trust file holds a key of this algorithm's type for host:port.
bool hasTrustedKey(const std::string &host, int port, std::string_view algorithm);

// The key types (SSH names, "ssh-rsa") the trust file holds for host:port, in a fixed order.
std::vector<std::string> keyTypesOnRecord(const std::string &host, int port);

// Where an offered key stands against the trust file.
enum class TrustState { trusted, unknown, changed };
TrustState trustState(const std::string &host, int port, const CachedHostKey &key);

// Writes the key as the one trusted for host:port under the trust file's lock; the storage's
// message on failure.
std::optional<std::string> trustKey(const std::string &host, int port, const CachedHostKey &key);

// Every stored authority whose record holds a key, admitting what its match expression admits.
std::vector<ssh::TrustedAuthority> storedAuthorities();

// The order with every algorithm whose key is on record for host:port moved first (in order).
ssh::AlgorithmOrder trustedFirst(const ssh::AlgorithmOrder &order, const std::string &host, int port);

} // namespace route
