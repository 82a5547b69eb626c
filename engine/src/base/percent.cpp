/*
 * Percent encoder and decoder over BinarySink; the stream and strbuf forms wrap the sink form
 * with a stdio sink (sinks.h) or a new strbuf.
 */
#include "base/percent.h"

#include "base/sinks.h"

#include <cstring>

namespace
{

bool needs_escape(unsigned char c, const char *badchars)
{
    return c == '%' || c < 0x20 || c >= 0x80 || (badchars && c && strchr(badchars, c));
}

int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

void percent_encode_bs(BinarySink *bs, ptrlen data, const char *badchars)
{
    const auto *p = static_cast<const unsigned char *>(data.ptr);
    for (size_t i = 0; i < data.len; i++) {
        if (needs_escape(p[i], badchars))
            BinarySink_put_fmt(bs, "%%%02X", p[i]);
        else
            BinarySink_put_byte(bs, p[i]);
    }
}

void percent_encode_fp(FILE *fp, ptrlen data, const char *badchars)
{
    write_to_stream(fp, percent_encode_bs, data, badchars);
}

strbuf *percent_encode_sb(ptrlen data, const char *badchars)
{
    return write_to_new_strbuf(percent_encode_bs, data, badchars);
}

void percent_decode_bs(BinarySink *bs, ptrlen data)
{
    const auto *p = static_cast<const unsigned char *>(data.ptr);
    for (size_t i = 0; i < data.len; i++) {
        if (p[i] == '%' && data.len - i >= 3) {
            const int hi = hex_value(p[i + 1]), lo = hex_value(p[i + 2]);
            if (hi >= 0 && lo >= 0) {
                BinarySink_put_byte(bs, static_cast<unsigned char>(hi << 4 | lo));
                i += 2;
                continue;
            }
        }
        BinarySink_put_byte(bs, p[i]);
    }
}

void percent_decode_fp(FILE *fp, ptrlen data) { write_to_stream(fp, percent_decode_bs, data); }

strbuf *percent_decode_sb(ptrlen data) { return write_to_new_strbuf(percent_decode_bs, data); }
