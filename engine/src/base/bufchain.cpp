/*
 * bufchain blocks: one allocation each, a header followed by the data area. Bytes between the
 * read and write positions are queued; those after the write position are free space.
 * Memory comes from base/memory.h.
 */
#include "base/bufchain.h"

#include "base/memory.h"

#include <cstring>

struct bufchain_granule {
    bufchain_granule *next;
    char *bufpos, *bufend, *bufmax; /* read position, write position, end of the block */
};

namespace
{

constexpr size_t kMinBlock = 512;

void uninitialised_callback(IdempotentCallback *)
{
    modalfatalbox("bufchain callback used while uninitialised");
}

bufchain_granule *new_granule(size_t wanted)
{
    size_t size = sizeof(bufchain_granule) + wanted;
    if (size < kMinBlock)
        size = kMinBlock;
    auto *g = static_cast<bufchain_granule *>(safemalloc(1, size, 0));
    g->next = nullptr;
    g->bufpos = g->bufend = reinterpret_cast<char *>(g + 1);
    g->bufmax = reinterpret_cast<char *>(g) + size;
    return g;
}

size_t queued(const bufchain_granule *g) { return static_cast<size_t>(g->bufend - g->bufpos); }

}  // namespace

void bufchain_init(bufchain *ch)
{
    ch->head = ch->tail = nullptr;
    ch->buffersize = 0;
    ch->queue_idempotent_callback = uninitialised_callback;
    ch->ic = nullptr;
}

void bufchain_clear(bufchain *ch)
{
    while (ch->head) {
        bufchain_granule *g = ch->head;
        ch->head = g->next;
        sfree(g);
    }
    ch->tail = nullptr;
    ch->buffersize = 0;
}

size_t bufchain_size(bufchain *ch) { return ch->buffersize; }

void bufchain_set_callback_inner(bufchain *ch,
                                 void (*queue_idempotent_callback)(IdempotentCallback *ic),
                                 IdempotentCallback *ic)
{
    ch->queue_idempotent_callback = queue_idempotent_callback;
    ch->ic = ic;
}

void bufchain_add(bufchain *ch, const void *data, size_t len)
{
    if (len == 0)
        return;
    const char *p = static_cast<const char *>(data);
    ch->buffersize += len;

    while (len > 0) {
        if (ch->tail && ch->tail->bufend < ch->tail->bufmax) {
            size_t room = static_cast<size_t>(ch->tail->bufmax - ch->tail->bufend);
            size_t piece = len < room ? len : room;
            memcpy(ch->tail->bufend, p, piece);
            ch->tail->bufend += piece;
            p += piece;
            len -= piece;
        }
        if (len > 0) {
            bufchain_granule *g = new_granule(len);
            if (ch->tail)
                ch->tail->next = g;
            else
                ch->head = g;
            ch->tail = g;
        }
    }

    if (ch->ic)
        ch->queue_idempotent_callback(ch->ic);
}

ptrlen bufchain_prefix(bufchain *ch)
{
    if (!ch->head)
        return make_ptrlen("", 0);
    return make_ptrlen(ch->head->bufpos, queued(ch->head));
}

void bufchain_consume(bufchain *ch, size_t len)
{
    kx_assert(ch->buffersize >= len);
    while (len > 0) {
        bufchain_granule *g = ch->head;
        const size_t piece = len < queued(g) ? len : queued(g);
        g->bufpos += piece;
        ch->buffersize -= piece;
        len -= piece;
        if (g->bufpos == g->bufend) {
            ch->head = g->next;
            if (!ch->head)
                ch->tail = nullptr;
            sfree(g);
        }
    }
}

void bufchain_fetch(bufchain *ch, void *data, size_t len)
{
    kx_assert(ch->buffersize >= len);
    char *out = static_cast<char *>(data);
    for (bufchain_granule *g = ch->head; len > 0; g = g->next) {
        const size_t piece = len < queued(g) ? len : queued(g);
        memcpy(out, g->bufpos, piece);
        out += piece;
        len -= piece;
    }
}

void bufchain_fetch_consume(bufchain *ch, void *data, size_t len)
{
    bufchain_fetch(ch, data, len);
    bufchain_consume(ch, len);
}

bool bufchain_try_fetch(bufchain *ch, void *data, size_t len)
{
    if (ch->buffersize < len)
        return false;
    bufchain_fetch(ch, data, len);
    return true;
}

bool bufchain_try_consume(bufchain *ch, size_t len)
{
    if (ch->buffersize < len)
        return false;
    bufchain_consume(ch, len);
    return true;
}

bool bufchain_try_fetch_consume(bufchain *ch, void *data, size_t len)
{
    if (!bufchain_try_fetch(ch, data, len))
        return false;
    bufchain_consume(ch, len);
    return true;
}

size_t bufchain_fetch_consume_up_to(bufchain *ch, void *data, size_t len)
{
    if (len > ch->buffersize)
        len = ch->buffersize;
    bufchain_fetch_consume(ch, data, len);
    return len;
}
