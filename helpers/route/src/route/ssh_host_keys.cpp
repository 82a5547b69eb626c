/*
 * Host keys against the helper storage (ssh_host_keys.h).
 */
#include "route/ssh_host_keys.h"

#include "tidewell/internal/memory.h"
#include "tidewell/internal/public_keys.h"
#include "tidewell/internal/storage.h"

#include "ssh/base/bytes.h"
#include "ssh/hostkey/public_key.h"

#include <memory>

namespace route {

namespace {

// The engine's key records, one per trust-file key type.
const ssh_key_algorithm *const engineKeyTypes[] = {
    &ssh_ecdsa_ed25519,  &ssh_ecdsa_ed448,    &ssh_rsa, &ssh_dsa, &ssh_ecdsa_nistp256,
    &ssh_ecdsa_nistp384, &ssh_ecdsa_nistp521,
};

const ssh_key_algorithm *engineKeyType(std::string_view sshId)
{
    for (const ssh_key_algorithm *alg : engineKeyTypes)
        if (sshId == alg->ssh_id)
            return alg;
    return nullptr;
}

struct FreeText {
    void operator()(char *text) const { sfree(text); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

} // namespace

std::optional<CachedHostKey> cachedForm(ssh::ByteView blob)
{
    ssh::Reader reader(blob);
    std::string sshId;
    if (!reader.name(sshId))
        return std::nullopt;
    const ssh_key_algorithm *alg = engineKeyType(sshId);
    if (!alg)
        return std::nullopt;
    key_handle *key = ssh_key_new_pub(alg, make_ptrlen(blob.data(), blob.size()));
    if (!key)
        return std::nullopt;
    OwnedText text(ssh_key_cache_str(key));
    ssh_key_free(key);
    if (!text)
        return std::nullopt;
    return CachedHostKey{alg->cache_type_id, text.get()};
}

std::optional<std::string> cacheTypeOf(std::string_view algorithm)
{
    const ssh::HostKeyAlg *alg = ssh::findHostKeyAlg(algorithm);
    if (!alg)
        return std::nullopt;
    switch (alg->family) {
    case ssh::KeyFamily::ed25519: return "ssh-ed25519";
    case ssh::KeyFamily::ed448: return "ssh-ed448";
    case ssh::KeyFamily::ecdsaP256: return "ecdsa-sha2-nistp256";
    case ssh::KeyFamily::ecdsaP384: return "ecdsa-sha2-nistp384";
    case ssh::KeyFamily::ecdsaP521: return "ecdsa-sha2-nistp521";
    case ssh::KeyFamily::rsa: return "rsa2";
    case ssh::KeyFamily::dsa: return "dss";
    }
    return std::nullopt;
}

bool hasTrustedKey(const std::string &host, int port, std::string_view algorithm)
{
    auto type = cacheTypeOf(algorithm);
    return type && have_ssh_host_key(host.c_str(), port, type->c_str());
}

std::vector<std::string> keyTypesOnRecord(const std::string &host, int port)
{
    std::vector<std::string> types;
    for (const ssh_key_algorithm *alg : engineKeyTypes)
        if (have_ssh_host_key(host.c_str(), port, alg->cache_type_id))
            types.push_back(alg->ssh_id);
    return types;
}

TrustState trustState(const std::string &host, int port, const CachedHostKey &key)
{
    switch (check_stored_host_key(host.c_str(), port, key.type.c_str(), key.text.c_str())) {
    case HOSTKEY_MATCH: return TrustState::trusted;
    case HOSTKEY_DIFFERENT: return TrustState::changed;
    case HOSTKEY_ABSENT: break;
    }
    return TrustState::unknown;
}

std::optional<std::string> trustKey(const std::string &host, int port, const CachedHostKey &key)
{
    OwnedText message(store_host_key(host.c_str(), port, key.type.c_str(), key.text.c_str()));
    if (!message)
        return std::nullopt;
    return std::string(message.get());
}

std::vector<ssh::TrustedAuthority> storedAuthorities()
{
    std::vector<ssh::TrustedAuthority> authorities;
    name_listing *listing = enum_dir_start(StorageItem::HostCADir);
    strbuf *name = strbuf_new();
    while (enum_dir_next(listing, name)) {
        host_ca *record = host_ca_load(name->text);
        strbuf_shrink_to(name, 0);
        if (!record)
            continue;
        if (record->ca_public_key && record->ca_public_key->len > 0 && record->validity_expression) {
            ssh::TrustedAuthority authority;
            const auto *key = reinterpret_cast<const std::uint8_t *>(record->ca_public_key->bytes);
            authority.keyBlob.assign(key, key + record->ca_public_key->len);
            std::string expression = record->validity_expression;
            authority.admits = [expression](std::string_view host, std::uint16_t port) {
                return cert_expr_match_str(expression.c_str(), std::string(host).c_str(), port);
            };
            authority.rsaSha1 = record->opts.permit_rsa_sha1;
            authority.rsaSha256 = record->opts.permit_rsa_sha256;
            authority.rsaSha512 = record->opts.permit_rsa_sha512;
            authorities.push_back(std::move(authority));
        }
        host_ca_free(record);
    }
    strbuf_free(name);
    enum_dir_finish(listing);
    return authorities;
}

ssh::AlgorithmOrder trustedFirst(const ssh::AlgorithmOrder &order, const std::string &host, int port)
{
    ssh::AlgorithmOrder out;
    std::vector<std::string> rest;
    for (const std::string &name : order.names)
        (hasTrustedKey(host, port, name) ? out.names : rest).push_back(name);
    out.names.insert(out.names.end(), rest.begin(), rest.end());
    return out; // the warning threshold is judged on the order as configured (ssh_login.cpp)
}

} // namespace route
