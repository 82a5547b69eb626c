/*
 * BinarySink writers and BinarySource readers of the big-endian wire forms. Formatted writes
 * go to the sink's own hook when it has one, else through a wiped temporary (strutils.h).
 * put_stringsb consumes a strbuf (strbuf.h).
 */
#include "base/marshal.h"

#include "base/internal_export.h"
#include "base/memory.h"
#include "base/strbuf.h"
#include "base/strutils.h"

#include <cstring>

namespace
{

const ptrlen kEmpty = {"", 0};

void put_big_endian(BinarySink *sink, uint64_t v, size_t nbytes)
{
    unsigned char buf[8];
    for (size_t i = 0; i < nbytes; i++)
        buf[i] = static_cast<unsigned char>(v >> (8 * (nbytes - 1 - i)));
    BinarySink_put_data(sink, buf, nbytes);
}

const unsigned char *here(const BinarySource *src)
{
    return static_cast<const unsigned char *>(src->data) + src->pos;
}

size_t avail(const BinarySource *src) { return src->len - src->pos; }

/* The common guard of every reader: false (setting out-of-data if short) when it may not go on. */
bool can_read(BinarySource *src, size_t wanted)
{
    if (src->err)
        return false;
    if (avail(src) < wanted) {
        src->err = BSE_OUT_OF_DATA;
        return false;
    }
    return true;
}

uint64_t get_big_endian(BinarySource *src, size_t nbytes)
{
    if (!can_read(src, nbytes))
        return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < nbytes; i++)
        v = (v << 8) | here(src)[i];
    src->pos += nbytes;
    return v;
}

ptrlen take(BinarySource *src, size_t len)
{
    ptrlen pl = make_ptrlen(here(src), len);
    src->pos += len;
    return pl;
}

/* The run from the position of bytes whose membership in set equals `member`. */
ptrlen get_run(BinarySource *src, const char *set, bool member)
{
    if (src->err)
        return kEmpty;
    size_t n = 0;
    while (n < avail(src) && (here(src)[n] != '\0' && strchr(set, here(src)[n])) == member)
        n++;
    if (n == avail(src))
        src->err = BSE_OUT_OF_DATA;
    return take(src, n);
}

}  // namespace

void BinarySink_init(BinarySink *sink, void (*write)(BinarySink *, const void *, size_t),
                     void (*writefmtv)(BinarySink *, const char *, va_list))
{
    sink->write = write;
    sink->writefmtv = writefmtv;
    sink->binarysink_ = sink;
}

KX_INTERNAL void BinarySink_put_data(BinarySink *sink, const void *data, size_t len)
{
    sink->write(sink, data, len);
}

void BinarySink_put_datapl(BinarySink *sink, ptrlen pl)
{
    BinarySink_put_data(sink, pl.ptr, pl.len);
}

void BinarySink_put_byte(BinarySink *sink, unsigned char b) { BinarySink_put_data(sink, &b, 1); }

void BinarySink_put_bool(BinarySink *sink, bool b) { BinarySink_put_byte(sink, b ? 1 : 0); }

void BinarySink_put_uint16(BinarySink *sink, uint16_t v) { put_big_endian(sink, v, 2); }

void BinarySink_put_uint32(BinarySink *sink, uint32_t v) { put_big_endian(sink, v, 4); }

void BinarySink_put_uint64(BinarySink *sink, uint64_t v) { put_big_endian(sink, v, 8); }

void BinarySink_put_string(BinarySink *sink, const void *data, size_t len)
{
    kx_assert((len >> 31) < 2);  // the length must fit the 32-bit field
    BinarySink_put_uint32(sink, static_cast<uint32_t>(len));
    BinarySink_put_data(sink, data, len);
}

void BinarySink_put_stringpl(BinarySink *sink, ptrlen pl)
{
    BinarySink_put_string(sink, pl.ptr, pl.len);
}

void BinarySink_put_stringz(BinarySink *sink, const char *str)
{
    BinarySink_put_string(sink, str, strlen(str));
}

void BinarySink_put_stringsb(BinarySink *sink, strbuf *sb)
{
    BinarySink_put_string(sink, sb->text, sb->len);
    strbuf_free(sb);
}

void BinarySink_put_asciz(BinarySink *sink, const char *str)
{
    BinarySink_put_data(sink, str, strlen(str) + 1);
}

bool BinarySink_put_pstring(BinarySink *sink, const char *str)
{
    const size_t len = strlen(str);
    if (len > 255)
        return false;
    BinarySink_put_byte(sink, static_cast<unsigned char>(len));
    BinarySink_put_data(sink, str, len);
    return true;
}

void BinarySink_put_padding(BinarySink *sink, size_t len, unsigned char padbyte)
{
    unsigned char buf[16];
    memset(buf, padbyte, sizeof(buf));
    while (len > 0) {
        const size_t piece = len < sizeof(buf) ? len : sizeof(buf);
        BinarySink_put_data(sink, buf, piece);
        len -= piece;
    }
}

void BinarySink_put_fmtv(BinarySink *sink, const char *fmt, va_list ap)
{
    if (sink->writefmtv) {
        sink->writefmtv(sink, fmt, ap);
        return;
    }
    char *str = dupvprintf(fmt, ap);
    BinarySink_put_data(sink, str, strlen(str));
    burnstr(str);
}

void BinarySink_put_fmt(BinarySink *sink, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    BinarySink_put_fmtv(sink, fmt, ap);
    va_end(ap);
}

void BinarySource_init(BinarySource *src, const void *data, size_t len)
{
    src->data = data;
    src->pos = 0;
    src->len = len;
    src->err = BSE_NO_ERROR;
    src->binarysource_ = src;
}

ptrlen BinarySource_get_data(BinarySource *src, size_t len)
{
    return can_read(src, len) ? take(src, len) : kEmpty;
}

unsigned char BinarySource_get_byte(BinarySource *src)
{
    return static_cast<unsigned char>(get_big_endian(src, 1));
}

bool BinarySource_get_bool(BinarySource *src) { return BinarySource_get_byte(src) != 0; }

uint16_t BinarySource_get_uint16(BinarySource *src)
{
    return static_cast<uint16_t>(get_big_endian(src, 2));
}

uint32_t BinarySource_get_uint32(BinarySource *src)
{
    return static_cast<uint32_t>(get_big_endian(src, 4));
}

uint64_t BinarySource_get_uint64(BinarySource *src) { return get_big_endian(src, 8); }

ptrlen BinarySource_get_string(BinarySource *src)
{
    if (!can_read(src, 4))
        return kEmpty;
    const size_t len = BinarySource_get_uint32(src);
    return BinarySource_get_data(src, len);
}

ptrlen BinarySource_get_pstring(BinarySource *src)
{
    if (!can_read(src, 1))
        return kEmpty;
    const size_t len = BinarySource_get_byte(src);
    return BinarySource_get_data(src, len);
}

const char *BinarySource_get_asciz(BinarySource *src)
{
    if (src->err)
        return "";
    const void *nul = memchr(here(src), '\0', avail(src));
    if (!nul) {
        src->err = BSE_OUT_OF_DATA;
        return "";
    }
    const char *start = reinterpret_cast<const char *>(here(src));
    src->pos += static_cast<size_t>(static_cast<const char *>(nul) - start) + 1;
    return start;
}

ptrlen BinarySource_get_chars(BinarySource *src, const char *set)
{
    return get_run(src, set, true);
}

ptrlen BinarySource_get_nonchars(BinarySource *src, const char *set)
{
    return get_run(src, set, false);
}

ptrlen BinarySource_get_chomped_line(BinarySource *src)
{
    if (src->err || avail(src) == 0)
        return kEmpty;
    const unsigned char *start = here(src);
    const void *lf = memchr(start, '\n', avail(src));
    size_t linelen =
        lf ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - start) : avail(src);
    src->pos += linelen + (lf ? 1 : 0);
    if (lf && linelen > 0 && start[linelen - 1] == '\r')
        linelen--;
    return make_ptrlen(start, linelen);
}

void BinarySource_REWIND_TO__(BinarySource *src, size_t pos)
{
    if (pos <= src->len) {
        src->pos = pos;
        src->err = BSE_NO_ERROR;
    } else {
        src->pos = src->len;
        src->err = BSE_OUT_OF_DATA;
    }
}
