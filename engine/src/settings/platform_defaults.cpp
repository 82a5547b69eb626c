/*
 * This platform's setting defaults: the serial line, the session log's file name and the
 * terminal type that a connection asks for. Everything else keeps the key table's default.
 */
#include "settings/platform_defaults.h"

#include <cstring>

#include "base/filename.h"
#include "base/memory.h"
#include "base/strutils.h"

namespace {

struct NamedDefault {
    const char *name;
    const char *value;
};

/* "TermType" names no key; it is kept for the programs that ask for it by name. */
constexpr NamedDefault text_defaults[] = {
    {"SerialLine", "/dev/ttyS0"},
    {"TermType", "xterm-256color"},
};

}  // namespace

char *platform_default_s(const char *name)
{
    for (const NamedDefault &d : text_defaults)
        if (!strcmp(name, d.name))
            return dupstr(d.value);
    return nullptr;
}

bool platform_default_b(const char *, bool def)
{
    return def;
}

int platform_default_i(const char *, int def)
{
    return def;
}

Filename *platform_default_filename(const char *name)
{
    return filename_from_str(!strcmp(name, "LogFileName") ? "morva.log" : "");
}

FontSpec *platform_default_fontspec(const char *)
{
    return fontspec_new_default();
}

char *x_get_default(const char *)
{
    return nullptr;
}
