/*
 * Processor-feature answers: all false here, so callers always choose the portable
 * implementations; kept as functions so the callers need not know the platform.
 */
#include "platform/cpu_features.h"

bool platform_aes_neon_available() { return false; }
bool platform_pmull_neon_available() { return false; }
bool platform_sha256_neon_available() { return false; }
bool platform_sha1_neon_available() { return false; }
bool platform_sha512_neon_available() { return false; }
bool platform_dit_available() { return false; }
