/*
 * Montgomery arithmetic for one odd modulus: import and export, multiplication, addition,
 * subtraction, fixed-window powers and inversion, plus mp_modpow on top. Built on mpint.h and
 * modarith.h; modsqrt.h, millerrabin.h and the curve code use it for chains of products.
 */
#pragma once

#include "crypto/mpint.h"

struct montgomery_context;

montgomery_context *monty_new(const mp_number *m);
void monty_free(montgomery_context *mc);
const mp_number *monty_modulus(const montgomery_context *mc);
const mp_number *monty_identity(const montgomery_context *mc);

mp_number *monty_import(montgomery_context *mc, const mp_number *x);
void monty_import_into(montgomery_context *mc, mp_number *r, const mp_number *x);
mp_number *monty_export(montgomery_context *mc, const mp_number *x);
void monty_export_into(montgomery_context *mc, mp_number *r, const mp_number *x);
mp_number *monty_mul(montgomery_context *mc, const mp_number *x, const mp_number *y);
void monty_mul_into(montgomery_context *mc, mp_number *r, const mp_number *x, const mp_number *y);
mp_number *monty_add(montgomery_context *mc, const mp_number *x, const mp_number *y);
mp_number *monty_sub(montgomery_context *mc, const mp_number *x, const mp_number *y);
mp_number *monty_pow(montgomery_context *mc, const mp_number *base, const mp_number *exponent);
mp_number *monty_invert(montgomery_context *mc, const mp_number *x);

mp_number *mp_modpow(const mp_number *base, const mp_number *exponent, const mp_number *modulus);
