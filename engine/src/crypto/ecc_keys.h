/*
 * The elliptic-curve public keys: ECDSA over the NIST curves and EdDSA over edwards25519 and
 * edwards448, their algorithm records and key objects. Blobs are read and written with
 * base/marshal.h; the curves are ecc_curves.h. The host-key validator reads the points directly.
 */
#pragma once

#include "crypto/ecc_curves.h"
#include "crypto/ssh_key.h"

/* The per-curve constants of an EC key type that this library uses: its curve. */
struct ec_sign_extra {
    ec_curve_def *(*curve)();
};

struct ecdsa_keypair {
    ec_curve_def *curve;
    weierstrass_point *publicPoint;
    key_handle handle;
};

struct eddsa_keypair {
    ec_curve_def *curve;
    edwards_point *publicPoint;
    key_handle handle;
};

extern const ssh_key_algorithm ssh_ecdsa_nistp256;
extern const ssh_key_algorithm ssh_ecdsa_nistp384;
extern const ssh_key_algorithm ssh_ecdsa_nistp521;
extern const ssh_key_algorithm ssh_ecdsa_ed25519;
extern const ssh_key_algorithm ssh_ecdsa_ed448;
