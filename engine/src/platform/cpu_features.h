/*
 * Which optional processor instructions the hash code may use. On this platform the kernel
 * exposes no such flags to the engine, so every answer is false and the portable code runs.
 */
#pragma once

bool platform_aes_neon_available();
bool platform_pmull_neon_available();
bool platform_sha256_neon_available();
bool platform_sha1_neon_available();
bool platform_sha512_neon_available();
bool platform_dit_available();
