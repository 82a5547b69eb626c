/*
 * The "ssh-dss" public key: blob string "ssh-dss", mpints p, q, g, y, read strictly through
 * mpint_wire.h. The domain-parameter and primality rules belong to the host-key validator.
 */
#include "crypto/dsa.h"

#include "base/memory.h"
#include "crypto/mpint_wire.h"
#include "crypto/rsa.h"

namespace {

key_handle *dsa_new_pub(const ssh_key_algorithm *alg, ptrlen blob)
{
    BinarySource src[1];
    BinarySource_init_pl(src, blob);
    if (!ptrlen_eq_string(get_string(src), "ssh-dss"))
        return nullptr;
    dsa_keypair *dsa = snew(dsa_keypair);
    dsa->p = get_mp_ssh2(src);
    dsa->q = get_mp_ssh2(src);
    dsa->g = get_mp_ssh2(src);
    dsa->y = get_mp_ssh2(src);
    dsa->handle.vt = alg;
    if (get_err(src) || mp_eq_integer(dsa->p, 0) || mp_eq_integer(dsa->q, 0)) {
        alg->freekey(&dsa->handle);
        return nullptr;
    }
    return &dsa->handle;
}

void dsa_freekey(key_handle *key)
{
    dsa_keypair *dsa = key_object<dsa_keypair>(key);
    for (mp_number *x : {dsa->p, dsa->q, dsa->g, dsa->y})
        mp_free(x);
    smemclr(dsa, sizeof(*dsa));
    sfree(dsa);
}

void dsa_public_blob(key_handle *key, BinarySink *sink)
{
    dsa_keypair *dsa = key_object<dsa_keypair>(key);
    put_stringz(sink, "ssh-dss");
    for (mp_number *x : {dsa->p, dsa->q, dsa->g, dsa->y})
        put_mp_ssh2(sink, x);
}

char *dsa_cache_str(key_handle *key)
{
    dsa_keypair *dsa = key_object<dsa_keypair>(key);
    strbuf *sb = strbuf_new();
    for (mp_number *x : {dsa->p, dsa->q, dsa->g, dsa->y})
        append_hex_to_strbuf(sb, x);
    return strbuf_to_str(sb);
}

} // namespace

const ssh_key_algorithm ssh_dsa = {
    dsa_new_pub, dsa_freekey, dsa_public_blob, dsa_cache_str, "ssh-dss", "dss", nullptr,
};
