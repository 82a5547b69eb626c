/*
 * The byte-stream form of a whole store, as a string: the tests compare stores by it, since
 * it holds every entry with its key, subkey, value and text flag.
 */
#pragma once

#include <string>

#include "base/strbuf.h"
#include "conf/conf.h"

inline std::string serialised(Conf *conf)
{
    strbuf *sb = strbuf_new();
    conf_serialise(BinarySink_UPCAST(sb), conf);
    std::string bytes(sb->text, sb->len);
    strbuf_free(sb);
    return bytes;
}
