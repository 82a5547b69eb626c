/*
 * What the authenticated-proxy scenario knows before it connects: the fixture the outside driver
 * describes in APP_CONNECTION_FIXTURE_INFO (the destination, the two proxies and the jump host on
 * loopback, their key files and fingerprints, and whether the routes come from a Windows export),
 * read from a private fixture folder only, with the destination's key in that same folder.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app::verification {

struct ProxyFixture {
    std::int64_t port = 0; // the destination
    std::int64_t httpPort = 0;
    std::int64_t socksPort = 0;
    std::int64_t jumpPort = 0;
    std::string privateKeyPath; // the destination's key
    std::string fingerprint; // shown by the destination's host-key sheet
    std::string jumpFingerprint;
    std::optional<std::string> jumpKeyPath; // none: the jump host takes a password
    std::optional<bool> windowsImport; // only true turns the import on
};

// The fixture of APP_CONNECTION_FIXTURE_INFO. ProfileError "Missing private proxy fixture" (no
// variable, or a file outside a private host-keys fixture folder), "Invalid proxy fixture" (no
// regular file, or 4096 bytes or more) and "The fixture key must be private" (the destination's
// key resolved outside the fixture's folder); the reader's and decoder's errors unchanged.
ProxyFixture readProxyFixture();

} // namespace app::verification
