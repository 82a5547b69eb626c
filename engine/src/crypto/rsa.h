/*
 * RSA public keys: the key object and the "ssh-rsa" algorithm record (parse a public blob, write
 * it back, the "0x<e>,0x<n>" cache text, free). The hexadecimal cache-text helper is shared with
 * dsa.cpp. Numbers are read and written with mpint_wire.h.
 */
#pragma once

#include "base/strbuf.h"
#include "crypto/mpint.h"
#include "crypto/ssh_key.h"

struct rsa_keypair {
    mp_number *modulus;
    mp_number *exponent;
    key_handle handle;
};

extern const ssh_key_algorithm ssh_rsa;

/* Appends "," unless buf is empty, then "0x" and x in lower-case hexadecimal. */
void append_hex_to_strbuf(strbuf *buf, const mp_number *x);
