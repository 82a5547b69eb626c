/*
 * UTF-8 decoding by the lead byte's length class, with overlong, surrogate and range checks
 * after the whole sequence is read, and encoding into any BinarySink (strbuf for whole strings).
 */
#include "text/utf8.h"

#include "base/memory.h"
#include "base/strbuf.h"

const char *const decode_utf8_error_strings[DUTF8_N_FAILURE_CODES] = {
    "success",
    "spurious continuation byte",
    "illegal UTF-8 byte value",
    "unfinished multibyte encoding at end of string",
    "multibyte encoding interrupted by non-continuation byte",
    "overlong encoding",
    "Unicode surrogate character encoded in UTF-8",
    "code point outside the Unicode range",
};

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

struct lead_class {
    unsigned char first, last;  // lead byte range
    unsigned continuations;
    uint32_t smallest;  // the least value this length may encode
    unsigned char value_mask;
};

constexpr lead_class kLeadClasses[] = {
    {0xC0, 0xDF, 1, 0x80, 0x1F},      {0xE0, 0xEF, 2, 0x800, 0x0F},
    {0xF0, 0xF7, 3, 0x10000, 0x07},   {0xF8, 0xFB, 4, 0x200000, 0x03},
    {0xFC, 0xFD, 5, 0x4000000, 0x01},
};

bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

uint32_t fail(decode_utf8_failure *out, decode_utf8_failure kind)
{
    *out = kind;
    return kReplacement;
}

}  // namespace

uint32_t decode_utf8(BinarySource *src, decode_utf8_failure *failure)
{
    decode_utf8_failure ignored;
    decode_utf8_failure *out = failure ? failure : &ignored;
    *out = DUTF8_SUCCESS;

    if (get_avail(src) == 0 || get_err(src))
        return 0;
    const unsigned char lead = get_byte(src);
    if (lead < 0x80)
        return lead;
    if (is_continuation(lead))
        return fail(out, DUTF8_SPURIOUS_CONTINUATION);

    const lead_class *cls = nullptr;
    for (const lead_class &c : kLeadClasses)
        if (lead >= c.first && lead <= c.last)
            cls = &c;
    if (!cls)
        return fail(out, DUTF8_ILLEGAL_BYTE);  // 0xFE, 0xFF

    uint32_t value = lead & cls->value_mask;
    for (unsigned i = 0; i < cls->continuations; i++) {
        if (get_avail(src) == 0)
            return fail(out, DUTF8_E_OUT_OF_DATA);
        const size_t pos = src->pos;
        const unsigned char b = get_byte(src);
        if (!is_continuation(b)) {
            BinarySource_REWIND_TO(src, pos);  // the interrupting byte is read next
            return fail(out, DUTF8_TRUNCATED_SEQUENCE);
        }
        value = (value << 6) | (b & 0x3F);
    }

    if (value < cls->smallest)
        return fail(out, DUTF8_OVERLONG_ENCODING);
    if (value >= 0xD800 && value <= 0xDFFF)
        return fail(out, DUTF8_ENCODED_SURROGATE);
    if (value > 0x10FFFF)
        return fail(out, DUTF8_CODE_POINT_TOO_BIG);
    return value;
}

void BinarySink_put_utf8_char(BinarySink *sink, uint32_t ch)
{
    kx_assert(ch <= 0x10FFFF);
    unsigned char bytes[4];
    size_t n;
    if (ch < 0x80) {
        bytes[0] = ch;
        n = 1;
    } else if (ch < 0x800) {
        bytes[0] = 0xC0 | (ch >> 6);
        bytes[1] = 0x80 | (ch & 0x3F);
        n = 2;
    } else if (ch < 0x10000) {
        bytes[0] = 0xE0 | (ch >> 12);
        bytes[1] = 0x80 | ((ch >> 6) & 0x3F);
        bytes[2] = 0x80 | (ch & 0x3F);
        n = 3;
    } else {
        bytes[0] = 0xF0 | (ch >> 18);
        bytes[1] = 0x80 | ((ch >> 12) & 0x3F);
        bytes[2] = 0x80 | ((ch >> 6) & 0x3F);
        bytes[3] = 0x80 | (ch & 0x3F);
        n = 4;
    }
    put_data(sink, bytes, n);
}

char *encode_wide_string_as_utf8(const uint32_t *ws)
{
    strbuf *sb = strbuf_new();
    for (; *ws; ws++) {
        const uint32_t cp = *ws >= 0xD800 && *ws <= 0xDFFF ? kReplacement : *ws;
        BinarySink_put_utf8_char(BinarySink_UPCAST(sb), cp);
    }
    return strbuf_to_str(sb);
}
