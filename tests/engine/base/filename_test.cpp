// Filename and FontSpec records: copies own their strings, and the NUL-terminated wire form
// reads back, with an exhausted source giving the empty record.
#include "base/filename.h"

#include "base/strbuf.h"

#include <gtest/gtest.h>

TEST(Filename, CopiesCompareAndRoundTrip)
{
    Filename *fn = filename_from_str("/tmp/log file");
    Filename *copy = filename_copy(fn);
    EXPECT_NE(filename_to_str(copy), filename_to_str(fn));
    EXPECT_TRUE(filename_equal(fn, copy));
    EXPECT_FALSE(filename_is_null(fn));

    strbuf *sb = strbuf_new();
    filename_serialise(sb->binarysink_, fn);
    EXPECT_EQ(sb->len, strlen("/tmp/log file") + 1);

    BinarySource src[1];
    BinarySource_init_pl(src, ptrlen_from_strbuf(sb));
    Filename *back = filename_deserialise(src);
    EXPECT_STREQ(filename_to_str(back), "/tmp/log file");
    Filename *exhausted = filename_deserialise(src);
    EXPECT_TRUE(filename_is_null(exhausted));
    EXPECT_FALSE(filename_equal(back, exhausted));

    for (Filename *f : {fn, copy, back, exhausted})
        filename_free(f);
    strbuf_free(sb);
}

TEST(FontSpec, DefaultCopyAndRoundTrip)
{
    FontSpec *def = fontspec_new_default();
    EXPECT_STREQ(def->name, "");
    FontSpec *fs = fontspec_new("DejaVu Sans Mono");
    FontSpec *copy = fontspec_copy(fs);
    EXPECT_STREQ(copy->name, "DejaVu Sans Mono");

    strbuf *sb = strbuf_new();
    fontspec_serialise(sb->binarysink_, copy);
    fontspec_serialise(sb->binarysink_, def);
    BinarySource src[1];
    BinarySource_init_pl(src, ptrlen_from_strbuf(sb));
    FontSpec *first = fontspec_deserialise(src);
    FontSpec *second = fontspec_deserialise(src);
    EXPECT_STREQ(first->name, "DejaVu Sans Mono");
    EXPECT_STREQ(second->name, "");
    EXPECT_EQ(get_err(src), BSE_NO_ERROR);

    BinarySource bad[1];
    BinarySource_init(bad, "no terminator", 13);
    FontSpec *none = fontspec_deserialise(bad);
    EXPECT_STREQ(none->name, "");

    for (FontSpec *f : {def, fs, copy, first, second, none})
        fontspec_free(f);
    strbuf_free(sb);
}
