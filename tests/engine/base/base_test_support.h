// Conversions between the engine's byte strings (strbuf, ptrlen) and std::string for the
// base-layer tests.
#pragma once

#include "base/ptrlen.h"
#include "base/strbuf.h"

#include <string>

/* The strbuf's bytes; the strbuf is freed. */
inline std::string take(strbuf *sb)
{
    std::string out(sb->text, sb->len);
    strbuf_free(sb);
    return out;
}

inline ptrlen pl(const std::string &s) { return make_ptrlen(s.data(), s.size()); }

inline std::string str(ptrlen p) { return std::string(static_cast<const char *>(p.ptr), p.len); }
