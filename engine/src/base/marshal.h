/*
 * The wire-format writer (BinarySink) and reader (BinarySource): big-endian integers, counted
 * and NUL-terminated strings. A source's error state is sticky: once a read runs short, every
 * later read returns an empty result, so callers check get_err() once at the end.
 * strbuf (strbuf.h) and the sinks of sinks.h implement BinarySink.
 */
#pragma once

#include "base/ptrlen.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct strbuf;

/*
 * A byte destination. An implementing object embeds one as `BinarySink_IMPLEMENTATION`, so
 * put_*(obj, ...) accepts it and a plain BinarySink * alike; `binarysink_` always points back
 * at the sink itself.
 */
struct BinarySink {
    void (*write)(BinarySink *sink, const void *data, size_t len);
    void (*writefmtv)(BinarySink *sink, const char *fmt, va_list ap); /* null: format via a copy */
    BinarySink *binarysink_;
};

#define BinarySink_IMPLEMENTATION BinarySink binarysink_[1]
#define BinarySink_UPCAST(object) ((object)->binarysink_->binarysink_)
/* The object that embeds `sink`, from inside a hook. */
#define BinarySink_DOWNCAST(sink, type)                                                            \
    (reinterpret_cast<type *>(reinterpret_cast<char *>(sink) - offsetof(type, binarysink_)))

void BinarySink_init(BinarySink *sink, void (*write)(BinarySink *, const void *, size_t),
                     void (*writefmtv)(BinarySink *, const char *, va_list));

void BinarySink_put_data(BinarySink *sink, const void *data, size_t len);
void BinarySink_put_datapl(BinarySink *sink, ptrlen pl);
void BinarySink_put_byte(BinarySink *sink, unsigned char b);
void BinarySink_put_bool(BinarySink *sink, bool b);
void BinarySink_put_uint16(BinarySink *sink, uint16_t v);
void BinarySink_put_uint32(BinarySink *sink, uint32_t v);
void BinarySink_put_uint64(BinarySink *sink, uint64_t v);
void BinarySink_put_string(BinarySink *sink, const void *data, size_t len);
void BinarySink_put_stringpl(BinarySink *sink, ptrlen pl);
void BinarySink_put_stringz(BinarySink *sink, const char *str);
/* Writes the strbuf as a counted string, then frees (and so wipes) it. */
void BinarySink_put_stringsb(BinarySink *sink, strbuf *sb);
void BinarySink_put_asciz(BinarySink *sink, const char *str);
/* A one-byte length then the bytes; false, writing nothing, for 256 bytes or more. */
bool BinarySink_put_pstring(BinarySink *sink, const char *str);
void BinarySink_put_padding(BinarySink *sink, size_t len, unsigned char padbyte);
void BinarySink_put_fmt(BinarySink *sink, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
void BinarySink_put_fmtv(BinarySink *sink, const char *fmt, va_list ap)
    __attribute__((format(printf, 2, 0)));

/* Short forms taking anything that implements a sink. */
template <typename S> void put_data(S *s, const void *data, size_t len)
{
    BinarySink_put_data(BinarySink_UPCAST(s), data, len);
}
template <typename S> void put_datapl(S *s, ptrlen pl)
{
    BinarySink_put_datapl(BinarySink_UPCAST(s), pl);
}
template <typename S> void put_byte(S *s, unsigned char b)
{
    BinarySink_put_byte(BinarySink_UPCAST(s), b);
}
template <typename S> void put_bool(S *s, bool b) { BinarySink_put_bool(BinarySink_UPCAST(s), b); }
template <typename S> void put_uint16(S *s, uint16_t v)
{
    BinarySink_put_uint16(BinarySink_UPCAST(s), v);
}
template <typename S> void put_uint32(S *s, uint32_t v)
{
    BinarySink_put_uint32(BinarySink_UPCAST(s), v);
}
template <typename S> void put_uint64(S *s, uint64_t v)
{
    BinarySink_put_uint64(BinarySink_UPCAST(s), v);
}
template <typename S> void put_string(S *s, const void *data, size_t len)
{
    BinarySink_put_string(BinarySink_UPCAST(s), data, len);
}
template <typename S> void put_stringpl(S *s, ptrlen pl)
{
    BinarySink_put_stringpl(BinarySink_UPCAST(s), pl);
}
template <typename S> void put_stringz(S *s, const char *str)
{
    BinarySink_put_stringz(BinarySink_UPCAST(s), str);
}
template <typename S> void put_stringsb(S *s, strbuf *sb)
{
    BinarySink_put_stringsb(BinarySink_UPCAST(s), sb);
}
template <typename S> void put_asciz(S *s, const char *str)
{
    BinarySink_put_asciz(BinarySink_UPCAST(s), str);
}
template <typename S> bool put_pstring(S *s, const char *str)
{
    return BinarySink_put_pstring(BinarySink_UPCAST(s), str);
}
template <typename S> void put_padding(S *s, size_t len, unsigned char padbyte)
{
    BinarySink_put_padding(BinarySink_UPCAST(s), len, padbyte);
}
template <typename S> void put_fmtv(S *s, const char *fmt, va_list ap)
    __attribute__((format(printf, 2, 0)));
template <typename S> void put_fmtv(S *s, const char *fmt, va_list ap)
{
    BinarySink_put_fmtv(BinarySink_UPCAST(s), fmt, ap);
}
template <typename S> void put_fmt(S *s, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
template <typename S> void put_fmt(S *s, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    BinarySink_put_fmtv(BinarySink_UPCAST(s), fmt, ap);
    va_end(ap);
}

enum BinarySourceError {
    BSE_NO_ERROR = 0,
    BSE_OUT_OF_DATA = 1,
    BSE_INVALID = 2, /* set by higher-level readers that find malformed content */
};

/* A read cursor over bytes it does not own. Results that point into the data live as long as
 * the data does. */
struct BinarySource {
    const void *data;
    size_t pos, len;
    BinarySourceError err;
    BinarySource *binarysource_;
};

#define BinarySource_IMPLEMENTATION BinarySource binarysource_[1]
#define BinarySource_UPCAST(object) ((object)->binarysource_->binarysource_)

void BinarySource_init(BinarySource *src, const void *data, size_t len);
inline void BinarySource_init_pl(BinarySource *src, ptrlen pl)
{
    BinarySource_init(src, pl.ptr, pl.len);
}

ptrlen BinarySource_get_data(BinarySource *src, size_t len);
unsigned char BinarySource_get_byte(BinarySource *src);
bool BinarySource_get_bool(BinarySource *src);
uint16_t BinarySource_get_uint16(BinarySource *src);
uint32_t BinarySource_get_uint32(BinarySource *src);
uint64_t BinarySource_get_uint64(BinarySource *src);
ptrlen BinarySource_get_string(BinarySource *src);
const char *BinarySource_get_asciz(BinarySource *src);
ptrlen BinarySource_get_pstring(BinarySource *src);
/* The run of bytes in (chars) or not in (nonchars) the NUL-terminated set. */
ptrlen BinarySource_get_chars(BinarySource *src, const char *set);
ptrlen BinarySource_get_nonchars(BinarySource *src, const char *set);
/* The next line without its LF (and one CR before it); never an error. */
ptrlen BinarySource_get_chomped_line(BinarySource *src);
/* Back to pos with the error cleared; past the end, to the end with out-of-data. */
void BinarySource_REWIND_TO__(BinarySource *src, size_t pos);

template <typename S> size_t get_avail(S *s)
{
    BinarySource *src = BinarySource_UPCAST(s);
    return src->len - src->pos;
}
template <typename S> const void *get_ptr(S *s)
{
    BinarySource *src = BinarySource_UPCAST(s);
    return static_cast<const unsigned char *>(src->data) + src->pos;
}
template <typename S> BinarySourceError get_err(S *s) { return BinarySource_UPCAST(s)->err; }
template <typename S> void BinarySource_REWIND_TO(S *s, size_t pos)
{
    BinarySource_REWIND_TO__(BinarySource_UPCAST(s), pos);
}
template <typename S> void BinarySource_REWIND(S *s)
{
    BinarySource_REWIND_TO__(BinarySource_UPCAST(s), 0);
}

template <typename S> ptrlen get_data(S *s, size_t len)
{
    return BinarySource_get_data(BinarySource_UPCAST(s), len);
}
template <typename S> unsigned char get_byte(S *s)
{
    return BinarySource_get_byte(BinarySource_UPCAST(s));
}
template <typename S> bool get_bool(S *s) { return BinarySource_get_bool(BinarySource_UPCAST(s)); }
template <typename S> uint16_t get_uint16(S *s)
{
    return BinarySource_get_uint16(BinarySource_UPCAST(s));
}
template <typename S> uint32_t get_uint32(S *s)
{
    return BinarySource_get_uint32(BinarySource_UPCAST(s));
}
template <typename S> uint64_t get_uint64(S *s)
{
    return BinarySource_get_uint64(BinarySource_UPCAST(s));
}
template <typename S> ptrlen get_string(S *s)
{
    return BinarySource_get_string(BinarySource_UPCAST(s));
}
template <typename S> const char *get_asciz(S *s)
{
    return BinarySource_get_asciz(BinarySource_UPCAST(s));
}
template <typename S> ptrlen get_pstring(S *s)
{
    return BinarySource_get_pstring(BinarySource_UPCAST(s));
}
template <typename S> ptrlen get_chars(S *s, const char *set)
{
    return BinarySource_get_chars(BinarySource_UPCAST(s), set);
}
template <typename S> ptrlen get_nonchars(S *s, const char *set)
{
    return BinarySource_get_nonchars(BinarySource_UPCAST(s), set);
}
template <typename S> ptrlen get_chomped_line(S *s)
{
    return BinarySource_get_chomped_line(BinarySource_UPCAST(s));
}
