/*
 * DSA public keys: the key object and the "ssh-dss" algorithm record (parse a public blob, write
 * it back, the "0x<p>,0x<q>,0x<g>,0x<y>" cache text, free). Built like rsa.h, whose hexadecimal
 * cache-text helper it shares.
 */
#pragma once

#include "crypto/mpint.h"
#include "crypto/ssh_key.h"

struct dsa_keypair {
    mp_number *p, *q, *g, *y;
    key_handle handle;
};

extern const ssh_key_algorithm ssh_dsa;
