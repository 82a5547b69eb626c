/*
 * KEXINIT coding and algorithm choice (see kexinit.h).
 */
#include "ssh/transport/kexinit.h"

#include <algorithm>

#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/wire/messages.h"

namespace ssh {
namespace {

std::string joined(const std::vector<std::string> &names)
{
    std::string s;
    for (const auto &n : names)
        s += (s.empty() ? "" : ",") + n;
    return s;
}

// Index in ours of the first name the server lists too, or npos.
size_t choose(const std::vector<std::string> &ours, const std::vector<std::string> &theirs)
{
    for (size_t i = 0; i < ours.size(); i++)
        if (std::find(theirs.begin(), theirs.end(), ours[i]) != theirs.end())
            return i;
    return std::string::npos;
}

Error noCommon(std::string_view what, const std::vector<std::string> &ours,
               const std::vector<std::string> &theirs, std::string &detail)
{
    detail = "Couldn't agree a " + std::string(what) + " (available: " + joined(ours) +
             "; server offered: " + joined(theirs) + ")";
    return Error::NoCommonAlgorithm;
}

std::string compressionLabel(std::string_view name)
{
    if (name == "zlib")
        return "zlib (RFC1950)";
    if (name == "zlib@openssh.com")
        return "zlib (RFC1950), delayed until after authentication";
    return "no";
}

} // namespace

Bytes buildKexinit(const KexinitLists &l)
{
    Bytes out;
    Writer w(out);
    w.u8(msg::kKexinit);
    uint8_t cookie[16];
    randomBytes(cookie);
    w.raw(cookie);
    for (const auto *list : {&l.kex, &l.host_key, &l.cipher_cs, &l.cipher_sc, &l.mac_cs, &l.mac_sc,
                             &l.comp_cs, &l.comp_sc, &l.lang_cs, &l.lang_sc})
        w.nameList(*list);
    w.boolean(l.first_kex_follows);
    w.u32(0);
    return out;
}

bool parseKexinit(ByteView payload, KexinitLists &out)
{
    Reader r(payload);
    uint8_t type;
    ByteView cookie;
    uint32_t reserved;
    if (!r.u8(type) || type != msg::kKexinit || !r.raw(16, cookie))
        return false;
    for (auto *list : {&out.kex, &out.host_key, &out.cipher_cs, &out.cipher_sc, &out.mac_cs, &out.mac_sc,
                       &out.comp_cs, &out.comp_sc, &out.lang_cs, &out.lang_sc})
        if (!r.nameList(*list))
            return false;
    return r.boolean(out.first_kex_follows) && r.u32(reserved) && r.done();
}

Error negotiate(const ClientOrders &ours, const KexinitLists &theirs, NegotiatedAlgorithms &out,
                std::string &detail)
{
    size_t k = choose(ours.kex.names, theirs.kex);
    if (k == std::string::npos)
        return noCommon("key-exchange algorithm", ours.kex.names, theirs.kex, detail);
    size_t h = choose(ours.host_key.names, theirs.host_key);
    if (h == std::string::npos)
        return noCommon("host key algorithm", ours.host_key.names, theirs.host_key, detail);
    out.kex_method = findKex(ours.kex.names[k]);
    out.host_key_alg = findHostKeyAlg(ours.host_key.names[h]);
    out.kex = {ours.kex.names[k], std::string(out.kex_method->description), ours.kex.belowWarn(k)};
    out.host_key = {ours.host_key.names[h], ours.host_key.names[h], ours.host_key.belowWarn(h)};
    out.server_guessed_wrong = theirs.first_kex_follows && !theirs.kex.empty() && !theirs.host_key.empty() &&
                               (theirs.kex[0] != out.kex.name || theirs.host_key[0] != out.host_key.name);

    struct Direction {
        const char *name;
        const std::vector<std::string> &ciphers, &macs, &comps;
        AlgorithmChoice &cipher, &mac, &comp;
        const CipherAlg *&cipher_alg;
        const MacAlg *&mac_alg;
    };
    Direction dirs[] = {
        {"client-to-server", theirs.cipher_cs, theirs.mac_cs, theirs.comp_cs, out.cipher_out, out.mac_out,
         out.compression_out, out.cipher_out_alg, out.mac_out_alg},
        {"server-to-client", theirs.cipher_sc, theirs.mac_sc, theirs.comp_sc, out.cipher_in, out.mac_in,
         out.compression_in, out.cipher_in_alg, out.mac_in_alg},
    };
    for (auto &d : dirs) {
        size_t c = choose(ours.cipher.names, d.ciphers);
        if (c == std::string::npos)
            return noCommon(std::string(d.name) + " cipher", ours.cipher.names, d.ciphers, detail);
        d.cipher_alg = findCipher(ours.cipher.names[c]);
        d.cipher = {ours.cipher.names[c], std::string(d.cipher_alg->label), ours.cipher.belowWarn(c)};
        if (d.cipher_alg->kind == CipherKind::Classic) {
            size_t m = choose(ours.macs, d.macs);
            if (m == std::string::npos)
                return noCommon(std::string(d.name) + " MAC", ours.macs, d.macs, detail);
            d.mac_alg = findMac(ours.macs[m]);
            // MACs have no configured order with a marker: the table's weak ones lie below it.
            d.mac = {ours.macs[m], std::string(d.mac_alg->label), d.mac_alg->weak};
        } else {
            d.mac_alg = nullptr;
            d.mac = {"", "implicit in the cipher", false};
        }
        size_t z = choose(ours.compression, d.comps);
        if (z == std::string::npos)
            return noCommon(std::string(d.name) + " compression method", ours.compression, d.comps, detail);
        d.comp = {ours.compression[z], compressionLabel(ours.compression[z]), false};
    }
    return Error::None;
}

} // namespace ssh
