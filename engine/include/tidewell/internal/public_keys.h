/*
 * The engine's public-key units as other folders use them: RSA, DSA and the elliptic-curve keys
 * with their cache texts, host certification authority records and their match expressions.
 */
#pragma once

#include "crypto/cert_expr.h"
#include "crypto/dsa.h"
#include "crypto/ecc_keys.h"
#include "crypto/host_ca.h"
#include "crypto/rsa.h"
