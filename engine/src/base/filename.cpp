/*
 * Construction, copying, comparison and the NUL-terminated wire form of Filename and FontSpec,
 * through the allocator (base/memory.h) and string copies (strutils.h).
 */
#include "base/filename.h"

#include "base/memory.h"
#include "base/strutils.h"

#include <cstring>

Filename *filename_from_str(const char *path)
{
    Filename *fn = snew(Filename);
    fn->path = dupstr(path);
    return fn;
}

Filename *filename_copy(const Filename *fn) { return filename_from_str(fn->path); }

const char *filename_to_str(const Filename *fn) { return fn->path; }

bool filename_equal(const Filename *a, const Filename *b) { return strcmp(a->path, b->path) == 0; }

bool filename_is_null(const Filename *fn) { return fn->path[0] == '\0'; }

void filename_free(Filename *fn)
{
    sfree(fn->path);
    sfree(fn);
}

void filename_serialise(BinarySink *bs, const Filename *fn) { BinarySink_put_asciz(bs, fn->path); }

Filename *filename_deserialise(BinarySource *src)
{
    return filename_from_str(BinarySource_get_asciz(src));
}

FontSpec *fontspec_new(const char *name)
{
    FontSpec *fs = snew(FontSpec);
    fs->name = dupstr(name);
    return fs;
}

FontSpec *fontspec_new_default() { return fontspec_new(""); }

FontSpec *fontspec_copy(const FontSpec *fs) { return fontspec_new(fs->name); }

void fontspec_free(FontSpec *fs)
{
    sfree(fs->name);
    sfree(fs);
}

void fontspec_serialise(BinarySink *bs, const FontSpec *fs) { BinarySink_put_asciz(bs, fs->name); }

FontSpec *fontspec_deserialise(BinarySource *src)
{
    return fontspec_new(BinarySource_get_asciz(src));
}
