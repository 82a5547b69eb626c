/*
 * The curve definitions of the elliptic-curve key types: NIST P-256, P-384 and P-521 (short
 * Weierstrass) and edwards25519 and edwards448 (twisted Edwards), each built on first use from its
 * published constants and kept for the life of the process. ecc_keys.cpp and the host-key
 * validator read them; the arithmetic is ecc.h.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/ecc.h"

// 1 is the Montgomery shape, which only key exchange would use.
enum ec_curve_type : uint32_t { EC_WEIERSTRASS = 0, EC_EDWARDS = 2 };

struct ec_curve_def {
    ec_curve_type type;
    const char *name; // in ECDSA blobs and as the cache-text prefix; null for Edwards curves
    const char *display_text;
    size_t field_bit_count;
    size_t fieldBytes; // bytes of one encoded coordinate
    mp_number *p;
    struct {
        weierstrass_curve *wc;
        weierstrass_point *G;
        mp_number *G_order;
    } w;
    struct {
        edwards_curve *ec;
        edwards_point *G;
        mp_number *G_order;
        uint32_t cofactor_bit_count;
    } e;
};

ec_curve_def *ec_p256();
ec_curve_def *ec_p384();
ec_curve_def *ec_p521();
ec_curve_def *ec_ed25519();
ec_curve_def *ec_ed448();
