/*
 * strbuf storage: the visible record sits inside a hidden one that keeps the capacity and the
 * no-move flag. Growth goes through safegrowarray (base/memory.h); formatted writes format in
 * place through dupvprintf_inner (strutils.h).
 */
#include "base/strbuf.h"

#include "base/internal_export.h"
#include "base/memory.h"
#include "base/strutils.h"

#include <cstring>

namespace
{

constexpr size_t kInitialCapacity = 512;

struct strbuf_impl {
    size_t size; /* capacity in bytes, including room for the NUL */
    bool nm;
    strbuf visible;
};

strbuf_impl *impl_of(strbuf *buf)
{
    return reinterpret_cast<strbuf_impl *>(reinterpret_cast<char *>(buf) -
                                           offsetof(strbuf_impl, visible));
}

void set_storage(strbuf_impl *impl, char *storage)
{
    impl->visible.text = storage;
    impl->visible.bytes = reinterpret_cast<unsigned char *>(storage);
}

void ensure_room(strbuf *buf, size_t extra)
{
    strbuf_impl *impl = impl_of(buf);
    char *storage = buf->text;
    if (impl->nm)
        sgrowarrayn_nm(storage, impl->size, buf->len + 1, extra);
    else
        sgrowarrayn(storage, impl->size, buf->len + 1, extra);
    set_storage(impl, storage);
}

void strbuf_write(BinarySink *sink, const void *data, size_t len)
{
    strbuf *buf = BinarySink_DOWNCAST(sink, strbuf);
    if (len)
        memcpy(strbuf_append(buf, len), data, len);
}

void strbuf_writefmtv(BinarySink *sink, const char *fmt, va_list ap)
{
    strbuf *buf = BinarySink_DOWNCAST(sink, strbuf);
    strbuf_impl *impl = impl_of(buf);
    set_storage(impl, dupvprintf_inner(buf->text, buf->len, &impl->size, fmt, ap));
    buf->len += strlen(buf->text + buf->len);
}

strbuf *new_strbuf(bool nm)
{
    strbuf_impl *impl = snew(strbuf_impl);
    impl->size = kInitialCapacity;
    impl->nm = nm;
    impl->visible.len = 0;
    set_storage(impl, snewn(kInitialCapacity, char));
    impl->visible.text[0] = '\0';
    BinarySink_init(impl->visible.binarysink_, strbuf_write, strbuf_writefmtv);
    return &impl->visible;
}

strbuf *dup_strbuf(ptrlen pl, bool nm)
{
    strbuf *buf = new_strbuf(nm);
    put_datapl(buf, pl);
    return buf;
}

}  // namespace

KX_INTERNAL strbuf *strbuf_new() { return new_strbuf(false); }
strbuf *strbuf_new_nm() { return new_strbuf(true); }
strbuf *strbuf_dup(ptrlen pl) { return dup_strbuf(pl, false); }
strbuf *strbuf_dup_nm(ptrlen pl) { return dup_strbuf(pl, true); }

KX_INTERNAL void strbuf_free(strbuf *buf)
{
    strbuf_impl *impl = impl_of(buf);
    smemclr(buf->text, impl->size);
    sfree(buf->text);
    sfree(impl);
}

char *strbuf_to_str(strbuf *buf)
{
    char *text = buf->text;
    sfree(impl_of(buf));
    return text;
}

void *strbuf_append(strbuf *buf, size_t n)
{
    ensure_room(buf, n);
    char *start = buf->text + buf->len;
    buf->len += n;
    buf->text[buf->len] = '\0';
    return start;
}

void strbuf_shrink_to(strbuf *buf, size_t new_len)
{
    kx_assert(new_len <= buf->len);
    buf->len = new_len;
    buf->text[new_len] = '\0';
}

void strbuf_shrink_by(strbuf *buf, size_t amount_to_remove)
{
    kx_assert(amount_to_remove <= buf->len);
    strbuf_shrink_to(buf, buf->len - amount_to_remove);
}

bool strbuf_chomp(strbuf *buf, char c)
{
    if (buf->len == 0 || buf->text[buf->len - 1] != c)
        return false;
    strbuf_shrink_by(buf, 1);
    return true;
}

strbuf *strbuf_new_for_agent_query()
{
    strbuf *buf = strbuf_new();
    strbuf_append(buf, 4);
    return buf;
}

void strbuf_finalise_agent_query(strbuf *sb)
{
    strbuf_impl *buf = impl_of(sb);
    kx_assert(buf->visible.len >= 5);
    const size_t body = sb->len - 4;
    for (int i = 0; i < 4; i++)
        sb->bytes[i] = static_cast<unsigned char>(body >> (8 * (3 - i)));
}
