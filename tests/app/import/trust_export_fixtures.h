/*
 * Windows exports of cached host keys and host CAs for the trust import tests: OpenSSH public
 * keys made once per test program by ssh-keygen, written into .reg files by
 * fixtures/trust_export.py with the cache texts the engine's key oracle spells.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app_test {

// The public key file of a key made for the tests: "ed25519-1" to "ed25519-5", "dsa", "rsa",
// "ecdsa".
std::filesystem::path testPublicKey(const std::string &name);

struct ExportedKey {
    std::string host;
    int port = 22;
    std::filesystem::path publicKey;
};

struct ExportedCA {
    std::string name;
    std::filesystem::path publicKey;
    std::string validity;
};

// Writes the export; fails the test when the script fails.
void writeTrustExport(const std::filesystem::path &file, const std::vector<ExportedKey> &keys,
                      const std::vector<ExportedCA> &authorities = {});

// Writes `text` into `file`, making its missing folders private first, as a helper program or
// another instance storing trust would.
void writeStoredFile(const std::filesystem::path &file, const std::string &text);

// A shell word holding `text` as it is.
std::string shellQuoted(const std::string &text);

} // namespace app_test
