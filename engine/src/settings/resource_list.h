/*
 * The process-wide resource list: "name: value" strings given on a command line, which a
 * setting missing from the settings source falls back on (settings/settings_io.cpp) before
 * the platform default.
 */
#pragma once

/* Adds one resource; a later one for the same key replaces it. A string without a colon is
 * reported on standard error and ignored. */
void provide_xrm_string(const char *resource, const char *progname);
/* The value stored under exactly key, or null; owned by the list. */
const char *resource_lookup(const char *key);
