/*
 * charset_to_unicode and charset_from_unicode: drive a character set's reader or writer one
 * input unit at a time, replace error markers, and stop cleanly when the output is full.
 * The descriptions pair the single-byte pages (sbcs.h) and UTF-8 with their readers and writers.
 */
#include "charset/charset_description.h"
#include "charset/sbcs.h"

#include "base/memory.h"

namespace {

struct spec_table {
    charset_spec specs[CS_LIMIT];

    constexpr spec_table() : specs{}
    {
        for (int cs = 1; cs <= SBCS_PAGE_COUNT; cs++)
            specs[cs] = {cs, read_sbcs, write_sbcs, &sbcs_pages[cs - 1]};
        specs[CS_UTF8] = {CS_UTF8, read_utf8, write_utf8, nullptr};
    }
};

constexpr spec_table descriptions;

/*
 * Collects what one input unit produces. Nothing is kept unless all of it fits, so a unit is
 * either converted whole or left for the next call.
 */
template <typename Out> struct unit_output {
    Out *output;
    int written;     /* committed by earlier units */
    int pending;     /* produced by the current unit */
    int room;
    bool overflow;
    const Out *errstr;
    int errlen;
    bool error_is_fffd;

    void put(Out value)
    {
        if (written + pending >= room) {
            overflow = true;
            return;
        }
        output[written + pending++] = value;
    }

    static void emit(void *ctx, uint32_t value)
    {
        auto *out = static_cast<unit_output *>(ctx);
        if (value != CHARSET_ERROR) {
            out->put(static_cast<Out>(value));
        } else if (out->error_is_fffd) {
            out->put(static_cast<Out>(0xFFFD));
        } else {
            for (int i = 0; i < out->errlen; i++)
                out->put(out->errstr[i]);
        }
    }

    /* True when the unit fitted and has been committed. */
    bool finish_unit()
    {
        bool fitted = !overflow;
        if (fitted)
            written += pending;
        pending = 0;
        overflow = false;
        return fitted;
    }
};

template <typename In, typename Out, typename Step>
int convert(const In **input, int *inlen, unit_output<Out> &out, charset_state *state, Step step)
{
    charset_state local = CHARSET_INIT_STATE;
    if (!state)
        state = &local;
    while (*inlen > 0) {
        charset_state before = *state;
        step(**input, state, &out);
        if (!out.finish_unit()) {
            *state = before;
            break;
        }
        (*input)++;
        (*inlen)--;
    }
    return out.written;
}

} // namespace

const charset_spec *charset_find_spec(int charset)
{
    kx_assert(charset > CS_NONE && charset < CS_LIMIT);
    return &descriptions.specs[charset];
}

int charset_to_unicode(const char **input, int *inlen, uint32_t *output, int outlen, int charset,
                       charset_state *state, const uint32_t *errstr, int errlen)
{
    const charset_spec *spec = charset_find_spec(charset);
    unit_output<uint32_t> out{output, 0, 0, outlen, false, errstr, errlen, errstr == nullptr};
    return convert(input, inlen, out, state, [spec](char byte, charset_state *st, void *ctx) {
        spec->read(spec, static_cast<uint8_t>(byte), st, unit_output<uint32_t>::emit, ctx);
    });
}

int charset_from_unicode(const uint32_t **input, int *inlen, char *output, int outlen,
                         int charset, charset_state *state, const char *errstr, int errlen)
{
    const charset_spec *spec = charset_find_spec(charset);
    if (!errstr)
        errlen = 0;
    unit_output<char> out{output, 0, 0, outlen, false, errstr, errlen, false};
    return convert(input, inlen, out, state, [spec](uint32_t cp, charset_state *st, void *ctx) {
        spec->write(spec, cp, st, unit_output<char>::emit, ctx);
    });
}
