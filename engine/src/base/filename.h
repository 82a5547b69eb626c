/*
 * Filename and FontSpec: one-string records, the value types of the configuration store's
 * file-name and font keys. Each owns a copy of its string and is (de)serialised as a
 * NUL-terminated string through marshal.h.
 */
#pragma once

#include "base/marshal.h"

struct Filename {
    char *path;
};

struct FontSpec {
    char *name;
};

Filename *filename_from_str(const char *path);
Filename *filename_copy(const Filename *fn);
const char *filename_to_str(const Filename *fn);
bool filename_equal(const Filename *a, const Filename *b);
bool filename_is_null(const Filename *fn); /* true for an empty path */
void filename_free(Filename *fn);
void filename_serialise(BinarySink *bs, const Filename *fn);
/* A source that has run out, or is in error, gives an empty path. */
Filename *filename_deserialise(BinarySource *src);

FontSpec *fontspec_new(const char *name);
FontSpec *fontspec_new_default(); /* empty name */
FontSpec *fontspec_copy(const FontSpec *fs);
void fontspec_free(FontSpec *fs);
void fontspec_serialise(BinarySink *bs, const FontSpec *fs);
FontSpec *fontspec_deserialise(BinarySource *src);
