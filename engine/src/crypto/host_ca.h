/*
 * The in-memory record of one host certification authority: its name, public key, the match
 * expression of the hosts it may certify (crypto/cert_expr) and which RSA signature hashes it
 * may use. The helper-storage reader fills it from a stored record.
 */
#pragma once

#include "base/strbuf.h"

struct ca_options {
    bool permit_rsa_sha1, permit_rsa_sha256, permit_rsa_sha512;
};

struct host_ca {
    char *name;
    strbuf *ca_public_key;
    char *validity_expression;
    ca_options opts;
};

/* A record with no name, key or expression; SHA-256 and SHA-512 RSA signatures permitted. */
host_ca *host_ca_new();
/* Frees the record and its strings; the key is wiped. */
void host_ca_free(host_ca *hca);
