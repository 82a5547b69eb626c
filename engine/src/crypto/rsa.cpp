/*
 * The "ssh-rsa" public key: blob string "ssh-rsa", mpint e, mpint n, read strictly through
 * mpint_wire.h; the cache text puts the exponent first. The host-key validator applies the size
 * and exponent rules afterwards.
 */
#include "crypto/rsa.h"

#include "base/memory.h"
#include "crypto/mpint_wire.h"

void append_hex_to_strbuf(strbuf *buf, const mp_number *x)
{
    if (buf->len > 0)
        put_byte(buf, ',');
    char *hex = mp_get_hex(x);
    put_fmt(buf, "0x%s", hex);
    burnstr(hex);
}

namespace {

key_handle *rsa2_new_pub(const ssh_key_algorithm *alg, ptrlen blob)
{
    BinarySource src[1];
    BinarySource_init_pl(src, blob);
    if (!ptrlen_eq_string(get_string(src), "ssh-rsa"))
        return nullptr;
    rsa_keypair *rsa = snew(rsa_keypair);
    rsa->exponent = get_mp_ssh2(src);
    rsa->modulus = get_mp_ssh2(src);
    rsa->handle.vt = alg;
    if (get_err(src) || !mp_hs_integer(rsa->exponent, 3)) {
        alg->freekey(&rsa->handle);
        return nullptr;
    }
    return &rsa->handle;
}

void rsa2_freekey(key_handle *key)
{
    rsa_keypair *rsa = key_object<rsa_keypair>(key);
    mp_free(rsa->modulus);
    mp_free(rsa->exponent);
    smemclr(rsa, sizeof(*rsa));
    sfree(rsa);
}

void rsa2_public_blob(key_handle *key, BinarySink *sink)
{
    rsa_keypair *rsa = key_object<rsa_keypair>(key);
    put_stringz(sink, "ssh-rsa");
    put_mp_ssh2(sink, rsa->exponent);
    put_mp_ssh2(sink, rsa->modulus);
}

char *rsa2_cache_str(key_handle *key)
{
    rsa_keypair *rsa = key_object<rsa_keypair>(key);
    strbuf *sb = strbuf_new();
    append_hex_to_strbuf(sb, rsa->exponent);
    append_hex_to_strbuf(sb, rsa->modulus);
    return strbuf_to_str(sb);
}

} // namespace

const ssh_key_algorithm ssh_rsa = {
    rsa2_new_pub, rsa2_freekey, rsa2_public_blob, rsa2_cache_str, "ssh-rsa", "rsa2", nullptr,
};
