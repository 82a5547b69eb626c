/*
 * The public-key algorithm record (ssh_key_algorithm) and the key handle every parsed key embeds.
 * rsa.h, dsa.h and ecc_keys.h fill records with their parsers, writers and cache texts; the
 * host-key validator (host_key_validation.cpp) calls keys only through these slots.
 */
#pragma once

#include <cstddef>

#include "base/marshal.h"
#include "base/ptrlen.h"

struct ssh_key_algorithm;

/* Embedded as `handle` in each key object; the object is recovered with key_object(). */
struct key_handle {
    const ssh_key_algorithm *vt;
};

struct ssh_key_algorithm {
    /* The public blob parsed into a new key, or null when it is not a key of this type. */
    key_handle *(*new_pub)(const ssh_key_algorithm *alg, ptrlen blob);
    void (*freekey)(key_handle *key);
    /* Writes the canonical public blob. */
    void (*public_blob)(key_handle *key, BinarySink *sink);
    /* A new cache text owned by the caller (freed with sfree), or null when there is none. */
    char *(*cache_str)(key_handle *key);

    const char *ssh_id;        // the key-type name at the start of a blob
    const char *cache_type_id; // the key-type name in the host-key cache
    const void *extra;         // per-family constants
};

template <typename Key> Key *key_object(key_handle *handle)
{
    return reinterpret_cast<Key *>(reinterpret_cast<char *>(handle) - offsetof(Key, handle));
}

inline key_handle *ssh_key_new_pub(const ssh_key_algorithm *alg, ptrlen blob)
{
    return alg->new_pub(alg, blob);
}
inline void ssh_key_free(key_handle *key) { key->vt->freekey(key); }
inline void ssh_key_public_blob(key_handle *key, BinarySink *sink)
{
    key->vt->public_blob(key, sink);
}
inline char *ssh_key_cache_str(key_handle *key) { return key->vt->cache_str(key); }
