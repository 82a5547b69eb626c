/*
 * KEXINIT coding and algorithm choice (see kexinit.h).
 */
#include "ssh/transport/kexinit.h"

#include <algorithm>

#include "ssh/base/bytes.h"
#include "ssh/base/sanitise.h"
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
             "; server offered: " + sanitisePeerText(joined(theirs)) + ")";
    return Error::noCommonAlgorithm;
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
    w.u8(msg::kexinit);
    uint8_t cookie[16];
    randomBytes(cookie);
    w.raw(cookie);
    for (const auto *list : {&l.kex, &l.hostKey, &l.cipherCs, &l.cipherSc, &l.macCs, &l.macSc, &l.compCs,
                             &l.compSc, &l.langCs, &l.langSc})
        w.nameList(*list);
    w.boolean(l.firstKexFollows);
    w.u32(0);
    return out;
}

bool parseKexinit(ByteView payload, KexinitLists &out)
{
    Reader r(payload);
    uint8_t type;
    ByteView cookie;
    uint32_t reserved;
    if (!r.u8(type) || type != msg::kexinit || !r.raw(16, cookie))
        return false;
    for (auto *list : {&out.kex, &out.hostKey, &out.cipherCs, &out.cipherSc, &out.macCs, &out.macSc,
                       &out.compCs, &out.compSc, &out.langCs, &out.langSc})
        if (!r.nameList(*list))
            return false;
    return r.boolean(out.firstKexFollows) && r.u32(reserved) && r.done();
}

Error negotiate(const ClientOrders &ours, const KexinitLists &theirs, NegotiatedAlgorithms &out,
                std::string &detail)
{
    size_t k = choose(ours.kex.names, theirs.kex);
    if (k == std::string::npos)
        return noCommon("key-exchange algorithm", ours.kex.names, theirs.kex, detail);
    size_t h = choose(ours.hostKey.names, theirs.hostKey);
    if (h == std::string::npos)
        return noCommon("host key algorithm", ours.hostKey.names, theirs.hostKey, detail);
    out.kexMethod = findKex(ours.kex.names[k]);
    out.hostKeyAlg = findHostKeyAlg(ours.hostKey.names[h]);
    out.kex = {ours.kex.names[k], std::string(out.kexMethod->description), ours.kex.belowWarn(k)};
    out.hostKey = {ours.hostKey.names[h], ours.hostKey.names[h], ours.hostKey.belowWarn(h)};
    out.serverGuessedWrong = theirs.firstKexFollows && !theirs.kex.empty() && !theirs.hostKey.empty() &&
                             (theirs.kex[0] != out.kex.name || theirs.hostKey[0] != out.hostKey.name);

    struct Direction {
        const char *name;
        const std::vector<std::string> &ciphers, &macs, &comps;
        AlgorithmChoice &cipher, &mac, &comp;
        const CipherAlg *&cipherAlg;
        const MacAlg *&macAlg;
    };
    Direction dirs[] = {
        {"client-to-server", theirs.cipherCs, theirs.macCs, theirs.compCs, out.cipherOut, out.macOut,
         out.compressionOut, out.cipherOutAlg, out.macOutAlg},
        {"server-to-client", theirs.cipherSc, theirs.macSc, theirs.compSc, out.cipherIn, out.macIn,
         out.compressionIn, out.cipherInAlg, out.macInAlg},
    };
    for (auto &d : dirs) {
        size_t c = choose(ours.cipher.names, d.ciphers);
        if (c == std::string::npos)
            return noCommon(std::string(d.name) + " cipher", ours.cipher.names, d.ciphers, detail);
        d.cipherAlg = findCipher(ours.cipher.names[c]);
        d.cipher = {ours.cipher.names[c], std::string(d.cipherAlg->label), ours.cipher.belowWarn(c)};
        if (d.cipherAlg->kind == CipherKind::classic) {
            size_t m = choose(ours.macs, d.macs);
            if (m == std::string::npos)
                return noCommon(std::string(d.name) + " MAC", ours.macs, d.macs, detail);
            d.macAlg = findMac(ours.macs[m]);
            // MACs have no configured order with a marker: the table's weak ones lie below it.
            d.mac = {ours.macs[m], std::string(d.macAlg->label), d.macAlg->weak};
        } else {
            d.macAlg = nullptr;
            d.mac = {"", "implicit in the cipher", false};
        }
        size_t z = choose(ours.compression, d.comps);
        if (z == std::string::npos)
            return noCommon(std::string(d.name) + " compression method", ours.compression, d.comps, detail);
        d.comp = {ours.compression[z], compressionLabel(ours.compression[z]), false};
    }
    return Error::none;
}

} // namespace ssh
