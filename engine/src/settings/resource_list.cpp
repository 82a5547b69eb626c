/*
 * Resource strings: the key is the text between the last '*' or '.' before the first colon and
 * that colon, the value what follows the colon with its leading white space skipped. Kept in a
 * setting_pairs set for the life of the process.
 */
#include "settings/resource_list.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "settings/setting_pairs.h"

namespace {

setting_pairs *resources()
{
    static setting_pairs *list = setting_pairs_new();
    return list;
}

}  // namespace

void provide_xrm_string(const char *resource, const char *progname)
{
    const char *colon = strchr(resource, ':');
    if (!colon) {
        fprintf(stderr, "%s: expected a colon in resource string \"%s\"\n", progname, resource);
        return;
    }
    const char *key = colon;
    while (key > resource && key[-1] != '*' && key[-1] != '.')
        key--;
    const char *value = colon + 1;
    while (isspace(static_cast<unsigned char>(*value)))
        value++;
    setting_pairs_put(resources(), make_ptrlen(key, colon - key), ptrlen_from_asciz(value),
                      PairClash::ReplaceEarlier);
}

const char *resource_lookup(const char *key)
{
    return setting_pairs_get(resources(), key);
}
