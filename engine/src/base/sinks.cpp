/*
 * The write hooks of the stdio, bufchain and buffer sinks. None has a formatted-write hook,
 * so put_fmt on them formats through a temporary (marshal.cpp).
 */
#include "base/sinks.h"

#include <cstring>

namespace
{

void stdio_sink_write(BinarySink *bs, const void *data, size_t len)
{
    stdio_sink *sink = BinarySink_DOWNCAST(bs, stdio_sink);
    fwrite(data, 1, len, sink->fp);
}

void bufchain_sink_write(BinarySink *bs, const void *data, size_t len)
{
    bufchain_sink *sink = BinarySink_DOWNCAST(bs, bufchain_sink);
    bufchain_add(sink->ch, data, len);
}

void buffer_sink_write(BinarySink *bs, const void *data, size_t len)
{
    buffer_sink *sink = BinarySink_DOWNCAST(bs, buffer_sink);
    if (len > sink->space) {
        len = sink->space;
        sink->overflowed = true;
    }
    if (len) {
        memcpy(sink->out, data, len);
        sink->out += len;
        sink->space -= len;
    }
}

}  // namespace

void stdio_sink_init(stdio_sink *sink, FILE *fp)
{
    sink->fp = fp;
    BinarySink_init(sink->binarysink_, stdio_sink_write, nullptr);
}

void bufchain_sink_init(bufchain_sink *sink, bufchain *ch)
{
    sink->ch = ch;
    BinarySink_init(sink->binarysink_, bufchain_sink_write, nullptr);
}

void buffer_sink_init(buffer_sink *sink, void *buffer, size_t len)
{
    sink->out = static_cast<char *>(buffer);
    sink->space = len;
    sink->overflowed = false;
    BinarySink_init(sink->binarysink_, buffer_sink_write, nullptr);
}
