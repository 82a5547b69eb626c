/*
 * Point arithmetic on short Weierstrass curves (y^2 = x^3 + ax + b, Jacobian coordinates) and
 * twisted Edwards curves (ax^2 + y^2 = 1 + dx^2y^2, extended coordinates), every coordinate in the
 * Montgomery form of montgomery.h and every choice made by mask. The curve definitions of
 * ecc_curves.h build the curves; the key code (ecc_keys.cpp) and the host-key validator use them.
 */
#pragma once

#include "crypto/ecc_field.h"
#include "crypto/mpint.h"

struct weierstrass_curve {
    ecc_field field;
    mp_number *a, *b; // Montgomery form
};

/* Affine (X/Z^2, Y/Z^3); Z = 0 is the identity. */
struct weierstrass_point {
    mp_number *X, *Y, *Z;
    weierstrass_curve *wc;
};

struct edwards_curve {
    ecc_field field;
    mp_number *d, *a; // Montgomery form
};

/* Affine (X/Z, Y/Z), with T = XY/Z; the identity is (0, 1). */
struct edwards_point {
    mp_number *X, *Y, *Z, *T;
    edwards_curve *ec;
};

/* The curve copies p and imports a and b (or d and a); the caller keeps its arguments. */
weierstrass_curve *ecc_weierstrass_curve(const mp_number *p, const mp_number *a, const mp_number *b,
                                         const mp_number *nonsquare_mod_p);
edwards_curve *ecc_edwards_curve(const mp_number *p, const mp_number *d, const mp_number *a,
                                 const mp_number *nonsquare_mod_p);

/* Weierstrass points. x and y are plain integers, reduced modulo p on import. */
weierstrass_point *ecc_weierstrass_point_new(weierstrass_curve *wc, const mp_number *x,
                                             const mp_number *y);
weierstrass_point *ecc_weierstrass_point_new_identity(weierstrass_curve *wc);
/* The point with this x whose y has the given low bit, or null when x has no point. */
weierstrass_point *ecc_weierstrass_point_new_from_x(weierstrass_curve *wc, const mp_number *x,
                                                    unsigned desired_y_parity);
void ecc_weierstrass_point_free(weierstrass_point *P);
unsigned ecc_weierstrass_point_valid(weierstrass_point *P);
unsigned ecc_weierstrass_is_identity(weierstrass_point *P);
/* Normalises P in place (Z = 1 unless it is the identity); each wanted output gets a new plain
 * integer, 0 and 0 for the identity. */
void ecc_weierstrass_get_affine(weierstrass_point *P, mp_number **x, mp_number **y);

/* Edwards points. */
edwards_point *ecc_edwards_point_new(edwards_curve *ec, const mp_number *x, const mp_number *y);
/* The point with this y whose x has the given low bit, or null when y has no point. */
edwards_point *ecc_edwards_point_new_from_y(edwards_curve *ec, const mp_number *y,
                                            unsigned desired_x_parity);
void ecc_edwards_point_free(edwards_point *P);
edwards_point *ecc_edwards_add(edwards_point *P, edwards_point *Q);
/* n P by a ladder over every bit n can hold, so the work depends on n's width alone. */
edwards_point *ecc_edwards_multiply(edwards_point *P, const mp_number *n);
/* Normalises P in place (Z = 1); outputs as for the Weierstrass form. */
void ecc_edwards_get_affine(edwards_point *P, mp_number **x, mp_number **y);
