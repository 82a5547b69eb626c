/*
 * The platform's defaults for settings, consulted by name before a key's table default, and
 * the resource defaults that a missing setting falls back on. Each result is owned by the
 * caller; "none" is null.
 */
#pragma once

struct Filename;
struct FontSpec;

char *platform_default_s(const char *name);
bool platform_default_b(const char *name, bool def);
int platform_default_i(const char *name, int def);
Filename *platform_default_filename(const char *name);
FontSpec *platform_default_fontspec(const char *name);

/* There are no resource defaults on this platform: always null. */
char *x_get_default(const char *name);
