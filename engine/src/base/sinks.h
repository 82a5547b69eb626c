/*
 * Three plain BinarySink destinations (marshal.h): a C stream, a bufchain (bufchain.h) and a
 * fixed buffer that cuts what does not fit and remembers that it did; and the wrappers that
 * give a sink coder its stream and strbuf forms.
 */
#pragma once

#include "base/bufchain.h"
#include "base/marshal.h"
#include "base/strbuf.h"

#include <cstddef>
#include <cstdio>

struct stdio_sink {
    FILE *fp; /* write errors are not reported */
    BinarySink_IMPLEMENTATION;
};

struct bufchain_sink {
    bufchain *ch;
    BinarySink_IMPLEMENTATION;
};

struct buffer_sink {
    char *out;
    size_t space;
    bool overflowed;
    BinarySink_IMPLEMENTATION;
};

void stdio_sink_init(stdio_sink *sink, FILE *fp);
void bufchain_sink_init(bufchain_sink *sink, bufchain *ch);
void buffer_sink_init(buffer_sink *sink, void *buffer, size_t len);

/* The stream and strbuf forms of a coder that writes to a sink: coder(sink, args...). */
template <typename Coder, typename... Args>
void write_to_stream(FILE *fp, Coder coder, Args... args)
{
    stdio_sink sink;
    stdio_sink_init(&sink, fp);
    coder(sink.binarysink_, args...);
}
template <typename Coder, typename... Args> strbuf *write_to_new_strbuf(Coder coder, Args... args)
{
    strbuf *sb = strbuf_new();
    coder(sb->binarysink_, args...);
    return sb;
}
