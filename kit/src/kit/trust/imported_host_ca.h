/*
 * ImportedHostCA: one host certification authority read from a Windows export, with the record
 * text that the host-CA trust store (host_ca_trust_store.h) writes for it, encoded by the helper
 * storage's own record writer so that the helpers read back exactly these fields.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct ImportedHostCA {
    std::string name; // printable ASCII of the authority-name alphabet
    std::vector<std::uint8_t> blob; // the authority's public key in SSH wire form
    std::string keyType; // the key type named at the start of the blob
    std::string validity; // the host-match expression
    bool permitRSASHA256 = true;
    bool permitRSASHA512 = true;

    const std::string &id() const { return name; }
    // "PublicKey=", "Validity=" (percent-escaped) and the three RSA permission lines, SHA-1 off.
    std::string fileContents() const;
    // "SHA256:" and the unpadded Base64 of the blob's digest.
    std::string fingerprint() const;

    friend bool operator==(const ImportedHostCA &, const ImportedHostCA &) = default;
};

} // namespace kit
