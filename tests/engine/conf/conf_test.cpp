/*
 * The configuration store: replacing entries, deep copies, revisions, the text flags and type
 * checks, iteration of text maps, the destination, storage enums, and the byte-stream form with
 * its refusals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/filename.h"
#include "base/marshal.h"
#include "base/strbuf.h"
#include "conf/conf.h"
#include "settings/settings.h"
#include "conf_bytes.h"

namespace {

bool deserialise(Conf *conf, const std::string &bytes)
{
    BinarySource src[1];
    BinarySource_init(src, bytes.data(), bytes.size());
    return conf_deserialise(conf, src);
}

std::string be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

TEST(Conf, SettingAKeyTwiceKeepsTheSecondValue)
{
    Conf *conf = conf_new();
    conf_set_int(conf, CONF_ScrollbackLines, 10);
    conf_set_int(conf, CONF_ScrollbackLines, 20);
    EXPECT_EQ(conf_get_int(conf, CONF_ScrollbackLines), 20);
    conf_set_str_str(conf, CONF_Environment, "A", "1");
    conf_set_str_str(conf, CONF_Environment, "A", "2");
    EXPECT_STREQ(conf_get_str_str(conf, CONF_Environment, "A"), "2");
    EXPECT_EQ(conf_get_str_nthstrkey(conf, CONF_Environment, 1), nullptr);
    EXPECT_EQ(serialised(conf), be32(CONF_Environment) +
                                    std::string("A\0"
                                                "2\0",
                                                4) +
                                    be32(CONF_ScrollbackLines) + be32(20) + be32(0xFFFFFFFF));
    conf_free(conf);
}

TEST(Conf, CopiesAreIndependent)
{
    Conf *conf = conf_new();
    load_open_settings(nullptr, conf);
    Conf *copy = conf_copy(conf);
    EXPECT_EQ(serialised(copy), serialised(conf));

    conf_set_str(copy, CONF_Answerback, "changed");
    conf_set_str_str(copy, CONF_TerminalModes, "ECHO", "N");
    Filename *fn = filename_from_str("/elsewhere");
    conf_set_filename(copy, CONF_LogFileName, fn);
    filename_free(fn);
    EXPECT_STREQ(conf_get_str(conf, CONF_Answerback), "Morva");
    EXPECT_STREQ(conf_get_str_str(conf, CONF_TerminalModes, "ECHO"), "A");
    EXPECT_STREQ(filename_to_str(conf_get_filename(conf, CONF_LogFileName)), "morva.log");

    Conf *into = conf_new();
    conf_set_int_int(into, CONF_Colour, 999, 1);
    conf_copy_into(into, conf);
    EXPECT_EQ(serialised(into), serialised(conf)) << "the destination is emptied first";

    conf_free(conf);
    conf_free(copy);
    conf_free(into);
}

TEST(Conf, EveryChangeGivesARevisionNoStoreHadBefore)
{
    Conf *conf = conf_new();
    std::vector<uint64_t> seen{conf_revision(conf)};
    conf_set_int(conf, CONF_BoldAsColour, 1);
    seen.push_back(conf_revision(conf));
    conf_set_str_str(conf, CONF_Environment, "A", "1");
    seen.push_back(conf_revision(conf));
    conf_del_str_str(conf, CONF_Environment, "A");
    seen.push_back(conf_revision(conf));
    Conf *copy = conf_copy(conf);
    seen.push_back(conf_revision(copy));
    conf_copy_into(conf, copy);
    seen.push_back(conf_revision(conf));
    const uint64_t unchanged = conf_revision(conf);
    EXPECT_EQ(conf_get_int(conf, CONF_BoldAsColour), 1);
    EXPECT_EQ(conf_revision(conf), unchanged); /* reading changes nothing */
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    conf_free(copy);
    conf_free(conf);
}

TEST(Conf, TextsCarryTheirUtf8Flag)
{
    Conf *conf = conf_new();
    bool utf8 = true;
    EXPECT_TRUE(conf_try_set_str(conf, CONF_UserName, "plain"));
    EXPECT_STREQ(conf_get_str_ambi(conf, CONF_UserName, &utf8), "plain");
    EXPECT_FALSE(utf8);
    EXPECT_TRUE(conf_try_set_utf8(conf, CONF_UserName, "caf\xc3\xa9"));
    EXPECT_STREQ(conf_get_str_ambi(conf, CONF_UserName, &utf8), "caf\xc3\xa9");
    EXPECT_TRUE(utf8);

    conf_set_str(conf, CONF_WinTitle, "title");
    EXPECT_FALSE(conf_try_set_utf8(conf, CONF_WinTitle, "other"));
    EXPECT_STREQ(conf_get_str(conf, CONF_WinTitle), "title");
    EXPECT_STREQ(conf_get_str_ambi(conf, CONF_WinTitle, &utf8), "title");
    EXPECT_FALSE(utf8);
    conf_free(conf);
}

TEST(Conf, TextMapsIterateInByteOrder)
{
    Conf *conf = conf_new();
    conf_set_int_int(conf, CONF_Colour, 0, 1); // a neighbouring key before
    conf_set_str(conf, CONF_X11Display, ":0"); // and one after
    for (const char *k : {"b", "B", "a", "\xc3\xa9", "ab"})
        conf_set_str_str(conf, CONF_PortForwardings, k, k);

    std::vector<std::string> order;
    const char *subkey = nullptr;
    while (const char *value = conf_get_str_strs(conf, CONF_PortForwardings, subkey, &subkey)) {
        EXPECT_STREQ(value, subkey);
        order.push_back(subkey);
    }
    const std::vector<std::string> expected = {"B", "a", "ab", "b", "\xc3\xa9"};
    EXPECT_EQ(order, expected);
    for (size_t n = 0; n < expected.size(); n++)
        EXPECT_EQ(conf_get_str_nthstrkey(conf, CONF_PortForwardings, static_cast<int>(n)), expected[n]);
    EXPECT_EQ(conf_get_str_nthstrkey(conf, CONF_PortForwardings, 5), nullptr);
    EXPECT_EQ(conf_get_str_nthstrkey(conf, CONF_Environment, 0), nullptr);
    EXPECT_EQ(conf_get_str_strs(conf, CONF_Environment, nullptr, &subkey), nullptr);
    EXPECT_EQ(conf_get_str_str_opt(conf, CONF_PortForwardings, "c"), nullptr);

    conf_del_str_str(conf, CONF_PortForwardings, "a");
    conf_del_str_str(conf, CONF_PortForwardings, "absent");
    EXPECT_STREQ(conf_get_str_nthstrkey(conf, CONF_PortForwardings, 1), "ab");
    conf_free(conf);
}

TEST(Conf, DestinationIsTheSerialLineOnlyForSerialSessions)
{
    Conf *conf = conf_new();
    conf_set_str(conf, CONF_HostName, "");
    conf_set_str(conf, CONF_SerialLine, "/dev/ttyS1");
    for (int protocol : {0, 4, 5, 6}) {
        conf_set_int(conf, CONF_Protocol, protocol);
        EXPECT_STREQ(conf_dest(conf), protocol == 5 ? "/dev/ttyS1" : "") << protocol;
        EXPECT_EQ(conf_launchable(conf), protocol == 5) << protocol;
    }
    conf_free(conf);
}

TEST(Conf, StorageEnums)
{
    struct Case {
        ConfKey key;
        bool to_storage; /* direction */
        int in;
        bool found;
        int out;
    };
    const Case cases[] = {
        {CONF_BoldAsColour, true, 1, true, 0},    {CONF_BoldAsColour, true, 2, true, 1},
        {CONF_BoldAsColour, true, 3, true, 2},    {CONF_BoldAsColour, true, 4, false, 0},
        {CONF_SshProt, true, 0, true, 0},         {CONF_SshProt, true, 3, true, 3},
        {CONF_SshProt, true, 1, false, 0},        {CONF_SshProt, false, 1, true, 0},
        {CONF_SshProt, false, 2, true, 3},        {CONF_SshProt, false, 3, true, 3},
        {CONF_CloseOnExit, true, 0, true, 2},     {CONF_CloseOnExit, false, 0, true, 1},
        {CONF_BugRekey2, true, 2, true, 0},       {CONF_BugFilterKexinit, false, 0, false, 0},
        {CONF_LogFileClash, false, -1, true, -1}, {CONF_ProxyMethod, false, 8, true, 8},
    };
    for (const Case &c : cases) {
        const ConfStorageEnum *e = conf_key_info[c.key].storage_enum;
        ASSERT_NE(e, nullptr) << c.key;
        int out = 0;
        const bool found = c.to_storage ? conf_enum_map_to_storage(e, c.in, &out)
                                        : conf_enum_map_from_storage(e, c.in, &out);
        EXPECT_EQ(found, c.found) << c.key << " " << c.in;
        if (c.found) {
            EXPECT_EQ(out, c.out) << c.key << " " << c.in;
        }
    }
}

TEST(ConfSerialise, RoundTripsEveryValueType)
{
    Conf *conf = conf_new();
    load_open_settings(nullptr, conf);
    conf_set_utf8(conf, CONF_RemoteCommand, "caf\xc3\xa9");
    conf_set_str_str(conf, CONF_Environment, "K", "V");
    conf_set_int(conf, CONF_LogFileClash, -1);
    FontSpec *fs = fontspec_new("Mono 12");
    conf_set_fontspec(conf, CONF_Font, fs);
    fontspec_free(fs);

    const std::string bytes = serialised(conf);
    Conf *back = conf_new();
    EXPECT_TRUE(deserialise(back, bytes));
    EXPECT_EQ(serialised(back), bytes);
    bool utf8 = false;
    EXPECT_STREQ(conf_get_str_ambi(back, CONF_RemoteCommand, &utf8), "caf\xc3\xa9");
    EXPECT_TRUE(utf8);
    EXPECT_EQ(conf_get_int(back, CONF_LogFileClash), -1);
    EXPECT_STREQ(conf_get_fontspec(back, CONF_Font)->name, "Mono 12");
    conf_free(conf);
    conf_free(back);
}

TEST(ConfSerialise, RefusesForms)
{
    const std::string one_entry = be32(CONF_ScrollbackLines) + be32(77);
    const std::string end = be32(0xFFFFFFFF);
    struct Case {
        const char *what;
        std::string bytes;
        bool ok;
        bool kept; /* the complete first entry was added */
    };
    const Case cases[] = {
        {"complete", one_entry + end, true, true},
        {"empty store", end, true, false},
        {"no data", "", false, false},
        {"no end marker", one_entry, false, true},
        {"key index 213", one_entry + be32(213), false, true},
        {"other end marker", one_entry + be32(0xFFFFFFFE), false, true},
        {"short value", one_entry + be32(CONF_TermWidth) + "\0\0", false, true},
        {"unterminated text", one_entry + be32(CONF_WinTitle) + "abc", false, true},
        {"map without value", one_entry + be32(CONF_Environment) + std::string("K\0", 2), false, true},
        {"text without ambiguity flag", one_entry + be32(CONF_UserName) + std::string("me\0", 3), false,
         true},
    };
    for (const Case &c : cases) {
        Conf *conf = conf_new();
        EXPECT_EQ(deserialise(conf, c.bytes), c.ok) << c.what;
        EXPECT_EQ(serialised(conf), c.kept ? one_entry + end : end) << c.what;
        conf_free(conf);
    }
}

TEST(ConfDeathTest, TypeMismatchesAndMissingEntriesAreFatal)
{
    Conf *conf = conf_new();
    load_open_settings(nullptr, conf);
    EXPECT_DEATH(conf_get_int(conf, CONF_WarnOnClose), "assertion failed");
    EXPECT_DEATH(conf_get_str(conf, CONF_UserName), "assertion failed");
    EXPECT_DEATH(conf_set_int(conf, CONF_Colour, 1), "assertion failed");
    EXPECT_DEATH(conf_get_str_str(conf, CONF_Environment, "absent"), "assertion failed");
    EXPECT_DEATH(conf_set_str(conf, CONF_ScrollbackLines, "x"), "assertion failed");
    conf_free(conf);
    Conf *empty = conf_new();
    EXPECT_DEATH(conf_get_int(empty, CONF_ScrollbackLines), "assertion failed");
    conf_free(empty);
}

} // namespace
