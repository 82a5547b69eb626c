/*
 * The mapping from a saved session's group identifiers to SSH algorithm names, as one table per
 * family, and the library's default orders.
 */
#include "ssh/transport/algorithm_order.h"

#include <array>

#include "ssh/crypto/algorithms.h"
#include "ssh/hostkey/public_key.h"
#include "ssh/kex/kex_methods.h"

namespace ssh {
namespace {

struct GroupRow {
    AlgorithmFamily family;
    std::string_view id;
    std::vector<std::string_view> names; // empty: not available in this build
};

using AF = AlgorithmFamily;

const std::vector<GroupRow> &groupTable()
{
    static const std::vector<GroupRow> rows = {
        {AF::cipher,
         "aes",
         {"aes256-ctr", "aes192-ctr", "aes128-ctr", "aes256-cbc", "aes192-cbc", "aes128-cbc"}},
        {AF::cipher, "chacha20", {"chacha20-poly1305@openssh.com"}},
        {AF::cipher, "aesgcm", {"aes256-gcm@openssh.com", "aes128-gcm@openssh.com"}},
        {AF::cipher, "3des", {"3des-cbc"}},
        {AF::cipher, "des", {"des-cbc"}},
        {AF::cipher, "blowfish", {"blowfish-cbc"}},
        {AF::cipher, "arcfour", {"arcfour256", "arcfour128"}},
        {AF::hostKey, "ed448", {"ssh-ed448"}},
        {AF::hostKey, "ed25519", {"ssh-ed25519"}},
        {AF::hostKey, "ecdsa", {"ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521"}},
        {AF::hostKey, "rsa", {"rsa-sha2-512", "rsa-sha2-256", "ssh-rsa"}},
        {AF::hostKey, "dsa", {"ssh-dss"}},
        {AF::kex, "ntru-curve25519", {}},
        {AF::kex, "mlkem-curve25519", {}},
        {AF::kex, "mlkem-nist", {}},
        {AF::kex,
         "ecdh",
         {"curve25519-sha256", "curve25519-sha256@libssh.org", "ecdh-sha2-nistp256", "ecdh-sha2-nistp384",
          "ecdh-sha2-nistp521"}},
        {AF::kex,
         "dh-gex-sha1",
         {"diffie-hellman-group-exchange-sha256", "diffie-hellman-group-exchange-sha1"}},
        {AF::kex, "dh-group18-sha512", {"diffie-hellman-group18-sha512"}},
        {AF::kex, "dh-group17-sha512", {"diffie-hellman-group17-sha512"}},
        {AF::kex, "dh-group16-sha512", {"diffie-hellman-group16-sha512"}},
        {AF::kex, "dh-group15-sha512", {"diffie-hellman-group15-sha512"}},
        {AF::kex, "dh-group14-sha1", {"diffie-hellman-group14-sha256", "diffie-hellman-group14-sha1"}},
        {AF::kex, "rsa", {"rsa2048-sha256", "rsa1024-sha1"}},
        {AF::kex, "dh-group1-sha1", {"diffie-hellman-group1-sha1"}},
    };
    return rows;
}

constexpr std::string_view warn = "WARN";

const std::vector<std::string> &stockIdentifiers(AF family)
{
    static const std::vector<std::string> cipher = {"aes",  "chacha20", "aesgcm",   "3des",
                                                    "WARN", "des",      "blowfish", "arcfour"};
    static const std::vector<std::string> host = {"ed448", "ed25519", "ecdsa", "rsa", "dsa", "WARN"};
    static const std::vector<std::string> kex = {"ntru-curve25519",
                                                 "mlkem-curve25519",
                                                 "mlkem-nist",
                                                 "ecdh",
                                                 "dh-gex-sha1",
                                                 "dh-group18-sha512",
                                                 "dh-group17-sha512",
                                                 "dh-group16-sha512",
                                                 "dh-group15-sha512",
                                                 "dh-group14-sha1",
                                                 "rsa",
                                                 "WARN",
                                                 "dh-group1-sha1"};
    return family == AF::cipher ? cipher : family == AF::hostKey ? host : kex;
}

std::string certificateForm(std::string_view name)
{
    for (const auto &alg : hostKeyTable())
        if (alg.certificate && alg.name.starts_with(name) &&
            alg.name.substr(name.size()) == "-cert-v01@openssh.com")
            return std::string(alg.name);
    return {};
}

bool runnable(AF family, std::string_view name)
{
    switch (family) {
    case AF::cipher: return findCipher(name) != nullptr;
    case AF::hostKey: return findHostKeyAlg(name) != nullptr;
    case AF::kex: return findKex(name) != nullptr;
    }
    return false;
}

} // namespace

BuiltOrder buildOrder(AlgorithmFamily family, const std::vector<std::string> &identifiers,
                      OrderOptions options)
{
    BuiltOrder built;
    for (const auto &id : identifiers) {
        if (id == warn) {
            if (built.order.warnFrom == SIZE_MAX)
                built.order.warnFrom = built.order.names.size();
            continue;
        }
        const GroupRow *row = nullptr;
        for (const auto &r : groupTable())
            if (r.family == family && r.id == id)
                row = &r;
        if (!row || row->names.empty()) {
            built.unavailable.push_back(id);
            continue;
        }
        if (family == AF::cipher && id == "des" && !options.singleDes)
            continue;
        for (auto name : row->names) {
            if (family == AF::hostKey && options.certificates) {
                std::string cert = certificateForm(name);
                if (!cert.empty())
                    built.order.names.push_back(cert);
            }
            built.order.names.emplace_back(name);
        }
    }
    return built;
}

AlgorithmOrder usableOrder(AlgorithmFamily family, const AlgorithmOrder &order)
{
    AlgorithmOrder out;
    for (size_t i = 0; i < order.names.size(); i++) {
        if (i == order.warnFrom)
            out.warnFrom = out.names.size();
        if (runnable(family, order.names[i]))
            out.names.push_back(order.names[i]);
    }
    return out;
}

AlgorithmOrder defaultOrder(AlgorithmFamily family)
{
    return buildOrder(family, stockIdentifiers(family)).order;
}

std::vector<std::string> defaultMacs()
{
    std::vector<std::string> names;
    for (const auto &m : macTable())
        names.emplace_back(m.name);
    return names;
}

std::vector<std::string> compressionNames(bool enabled)
{
    if (enabled)
        return {"zlib@openssh.com", "zlib", "none"};
    return {"none"};
}

std::string unavailableLine(AlgorithmFamily family, std::string_view identifier)
{
    std::string_view what = family == AF::cipher    ? "Cipher"
                            : family == AF::hostKey ? "Host key algorithm"
                                                    : "Key exchange";
    return std::string(what) + " \"" + std::string(identifier) + "\" is not available in this build; skipped";
}

} // namespace ssh
