/*
 * SessionArchive: the checks every archive passes, the file's coding and its limits, the private
 * write, matching against saved sessions and the three merge policies.
 */
#include "kit/records/session_archive.h"

#include "kit_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kit;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

const std::string countError = "Choose between 1 and 10,000 saved sessions.";
const std::string duplicateError = "The sessions file contains duplicate identities or names.";
const std::string defaultsError = "The sessions file has an invalid Default Settings entry.";
const std::string notValid = "This is not a valid Kestrune sessions file.";
const std::string unsupported = "This sessions file uses an unsupported format or version.";
const std::string mergeLimit =
    "Import would exceed the 10,000-session limit. Export or remove sessions first.";

ConnectionProfile profile(std::string name, std::string host = "host.example", Uuid id = Uuid::random())
{
    return ConnectionProfile(std::move(name), ConnectionKind::ssh, std::move(host), std::nullopt, "me", "",
                             9600, id);
}

ConnectionProfile defaults()
{
    return ConnectionProfile("Default Settings", ConnectionKind::ssh, "", std::nullopt, "", "", 9600,
                             SessionArchive::defaultSettingsID);
}

std::vector<ConnectionProfile> numbered(std::size_t count, const std::string &prefix = "s")
{
    std::vector<ConnectionProfile> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(profile(prefix + std::to_string(i)));
    return list;
}

std::string file(const std::string &format, const std::string &version, const std::string &profiles,
                 const std::string &extra = "")
{
    return "{" + extra + R"("format": )" + format + R"(, "version": )" + version + R"(, "profiles": )" +
           profiles + "}";
}

std::string onePlainProfile() { return "[" + profile("web").toJson().dump() + "]"; }

const std::string rightFormat = "\"com.dravenloe.tidewell.sessions\"";

std::vector<std::string> namesOf(const std::vector<ConnectionProfile> &list)
{
    std::vector<std::string> names;
    for (const auto &p : list)
        names.push_back(p.name);
    return names;
}

} // namespace

TEST(SessionArchive, RoundTripKeepsValidatedProfilesAndWritesTheirVersion)
{
    auto padded = profile("  web  ");
    TerminalOptions terminal;
    terminal.textPadding = 0;
    padded.terminal = terminal;
    SessionArchive archive({defaults(), padded, profile("", "db1")});

    EXPECT_EQ(archive.profiles()[1].name, "web"); // the validated copy is kept
    auto bytes = archive.encoded();
    EXPECT_EQ(Json::parse(bytes)["version"], 37);
    EXPECT_EQ(Json::parse(bytes)["format"], "com.dravenloe.tidewell.sessions");
    EXPECT_EQ(SessionArchive::decode(bytes).profiles(), archive.profiles());
}

TEST(SessionArchive, WrittenFileHasSortedKeysAtEveryDepthAndIsPrivate)
{
    TemporaryFolder folder;
    auto withOptions = profile("web");
    withOptions.terminal = TerminalOptions();
    withOptions.connection = ConnectionOptions();
    SessionArchive archive({defaults(), withOptions});
    archive.write(folder / "export.json");

    EXPECT_EQ(readFile(folder / "export.json"), archive.encoded());
    struct stat st;
    ASSERT_EQ(::stat((folder / "export.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600);

    // An independent reader sees every object's keys in sorted order, and the top level's as named.
    std::string script = "import json,sys\n"
                         "bad=[]\n"
                         "def hook(pairs):\n"
                         "  keys=[k for k,_ in pairs]\n"
                         "  if keys!=sorted(keys): bad.append(keys)\n"
                         "  return dict(pairs)\n"
                         "top=json.load(open(sys.argv[1]),object_pairs_hook=hook)\n"
                         "print(len(bad), ','.join(top.keys()))\n";
    kit_test::writeFile(folder / "check.py", script);
    std::string command =
        "python3 " + (folder / "check.py").string() + " " + (folder / "export.json").string();
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_STREQ(line, "0 format,profiles,version\n");
}

TEST(SessionArchive, AnEncodingErrorWritesNothing)
{
    TemporaryFolder folder;
    SessionArchive archive({profile("bad \xff name")});
    EXPECT_NE(profileErrorOf([&] { archive.write(folder / "export.json"); }), "(no error)");
    EXPECT_TRUE(kit_test::namesIn(folder.path()).empty());
}

TEST(SessionArchive, DecodeAcceptsOnlyTheDocument)
{
    const auto plain = onePlainProfile();
    auto tooWide = profile("web").toJson();
    tooWide["terminal"] = TerminalOptions().toJson();
    tooWide["terminal"]["initialDimensions"] = {{"columns", 5000}, {"rows", 24}};
    const std::string tooWideList = "[" + tooWide.dump() + "]";

    const std::pair<std::string, std::string> cases[] = {
        {file(rightFormat, "1", plain), "(no error)"},
        {file(rightFormat, "42", plain), "(no error)"},
        {file(rightFormat, "42", plain, R"("comment": [1, {"x": 2}], )"), "(no error)"},
        {R"({"profiles": )" + plain + R"(, "version": 40, "format": )" + rightFormat + "}", "(no error)"},
        {file(rightFormat, "0", plain), unsupported},
        {file(rightFormat, "43", plain), unsupported},
        {file("\"com.dravenloe.tidewell.Sessions\"", "42", plain), unsupported},
        {file(rightFormat, "\"42\"", plain), notValid},
        {R"({"format": )" + rightFormat + R"(, "profiles": )" + plain + "}", notValid},
        {R"({"format": )" + rightFormat + R"(, "version": 42})", notValid},
        {file(rightFormat, "42", "{}"), notValid},
        {file(rightFormat, "42", R"([{"name": "web"}])"), notValid},
        {file(rightFormat, "42", tooWideList), notValid},
        // The version is judged before the profiles, which a newer file may code differently.
        {file(rightFormat, "43", R"([{"name": "web"}])"), unsupported},
        {file(rightFormat, "42", "[]"), countError},
        {"[]", notValid},
        {"not json", notValid},
        {"", notValid},
    };
    for (const auto &[bytes, sentence] : cases)
        EXPECT_EQ(profileErrorOf([&] { SessionArchive::decode(bytes); }), sentence) << bytes;
}

TEST(SessionArchive, FileSizeLimitIsCheckedBeforeParsing)
{
    auto exact = file(rightFormat, "42", onePlainProfile());
    exact.resize(SessionArchive::maximumBytes, ' ');
    EXPECT_EQ(SessionArchive::decode(exact).profiles().size(), 1u);

    std::string oneMore(SessionArchive::maximumBytes + 1, '{');
    EXPECT_EQ(profileErrorOf([&] { SessionArchive::decode(oneMore); }),
              "Choose a sessions file smaller than 10 MB.");
}

TEST(SessionArchive, EncodedSizeLimit)
{
    // Usernames have no length limit of their own: 3,000 of 3,500 bytes pass 10 MB only in the file.
    std::vector<ConnectionProfile> list;
    for (int i = 0; i < 3000; ++i) {
        auto p = profile("s" + std::to_string(i));
        p.username = std::string(3500, 'u');
        list.push_back(p);
    }
    SessionArchive archive(list);
    EXPECT_EQ(profileErrorOf([&] { archive.encoded(); }),
              "The sessions file exceeds the 10 MB export limit.");
    list.erase(list.begin() + 2000, list.end());
    EXPECT_LE(SessionArchive(list).encoded().size(), SessionArchive::maximumBytes);
}

TEST(SessionArchive, ProfileCountLimits)
{
    EXPECT_EQ(SessionArchive(numbered(10000)).profiles().size(), 10000u);
    EXPECT_EQ(profileErrorOf([] { SessionArchive(numbered(10001)); }), countError);
    EXPECT_EQ(profileErrorOf([] { SessionArchive(std::vector<ConnectionProfile>{}); }), countError);
}

TEST(SessionArchive, IdentitiesNamesAndDefaultSettings)
{
    auto shared = Uuid::random();
    const std::string composed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";
    const std::pair<std::vector<ConnectionProfile>, std::string> cases[] = {
        {{profile("web"), profile("", "web")}, duplicateError},
        {{profile("web"), profile(" \t", "web")}, duplicateError},
        {{profile("Web"), profile("web")}, "(no error)"},
        {{profile(composed), profile(decomposed)}, duplicateError},
        {{profile("a", "h", shared), profile("b", "h", shared)}, duplicateError},
        {{defaults(), defaults()}, duplicateError},
        {{profile("Default Settings")}, defaultsError},
        {{defaults(), profile(" Default Settings ")}, defaultsError},
        {{defaults(), profile("default settings")}, "(no error)"},
        {{profile("web", "")}, "Enter a host name or device path."},
    };
    for (const auto &[list, sentence] : cases)
        EXPECT_EQ(profileErrorOf([&] { SessionArchive archive(list); }), sentence) << list[0].name;
}

TEST(SessionArchive, MatchingByKeyAndDefaultSettings)
{
    SessionArchive archive(
        {defaults(), profile("web"), profile("", "db1"), profile("Mail"), profile("cafe\u0301")});
    const auto &imported = archive.profiles();

    std::vector<ConnectionProfile> existing = {profile("db1"), profile("", "web"), profile("mail"),
                                               profile("caf\u00e9")};
    EXPECT_EQ(archive.matchingProfileIDs(existing),
              (std::unordered_set<Uuid>{imported[1].id, imported[2].id, imported[4].id}));
    EXPECT_EQ(archive.matchingCount(existing), 3u);

    existing.push_back(defaults());
    EXPECT_TRUE(archive.matchingProfileIDs(existing).contains(SessionArchive::defaultSettingsID));
    EXPECT_EQ(archive.matchingCount({}), 0u);
}

TEST(SessionArchive, KeepBothNamesCopiesAfterTheSavedOnes)
{
    std::vector<ConnectionProfile> existing = {profile("web"), profile("web (Imported)"), profile("other")};
    SessionArchive archive({profile("web"), profile("", "db1"), profile("new")});
    existing.push_back(profile("db1"));

    auto result = archive.merged(existing, SessionImportPolicy::keepBoth);
    EXPECT_EQ(namesOf(result), (std::vector<std::string>{"web", "web (Imported)", "other", "db1",
                                                         "web (Imported 2)", "db1 (Imported)", "new"}));
    for (std::size_t i = 0; i < existing.size(); ++i)
        EXPECT_EQ(result[i], existing[i]);
    std::unordered_set<Uuid> ids;
    for (const auto &p : result)
        ids.insert(p.id);
    EXPECT_EQ(ids.size(), result.size());
    for (const auto &p : archive.profiles())
        EXPECT_FALSE(ids.contains(p.id)); // no identity comes from the file
    EXPECT_EQ(result[5].host, "db1");
}

TEST(SessionArchive, ReplaceAndKeepExisting)
{
    auto saved = profile("web", "old.example");
    std::vector<ConnectionProfile> existing = {profile("first"), saved, profile("web", "later.example")};
    auto incoming = profile("web", "new.example");
    incoming.username = "root";
    SessionArchive archive({incoming, profile("fresh")});

    auto replaced = archive.merged(existing, SessionImportPolicy::replaceExisting);
    ASSERT_EQ(replaced.size(), 4u);
    auto expected = archive.profiles()[0];
    expected.id = saved.id;
    EXPECT_EQ(replaced[1], expected); // same place and identity, every field from the file
    EXPECT_EQ(replaced[2], existing[2]); // a later profile with the same key is never matched
    EXPECT_EQ(replaced[3].name, "fresh");

    auto kept = archive.merged(existing, SessionImportPolicy::keepExisting);
    EXPECT_EQ(namesOf(kept), (std::vector<std::string>{"first", "web", "web", "fresh"}));
    EXPECT_EQ(kept[1], saved);
}

TEST(SessionArchive, DefaultSettingsUnderEachPolicy)
{
    auto importedDefaults = defaults();
    importedDefaults.username = "imported";
    SessionArchive archive({importedDefaults, profile("web")});

    auto intoEmpty = archive.merged({}, SessionImportPolicy::keepBoth);
    ASSERT_EQ(intoEmpty.size(), 2u);
    EXPECT_EQ(intoEmpty[0].id, SessionArchive::defaultSettingsID);
    EXPECT_NE(intoEmpty[1].id, archive.profiles()[1].id);

    auto savedDefaults = defaults();
    std::vector<ConnectionProfile> existing = {profile("a"), savedDefaults};
    for (auto policy : {SessionImportPolicy::keepExisting, SessionImportPolicy::keepBoth}) {
        auto result = archive.merged(existing, policy);
        ASSERT_EQ(result.size(), 3u);
        EXPECT_EQ(result[1], savedDefaults);
    }
    auto replaced = archive.merged(existing, SessionImportPolicy::replaceExisting);
    EXPECT_EQ(replaced[1].username, "imported");
}

TEST(SessionArchive, MergeLimitLeavesTheSavedListAlone)
{
    auto existing = numbered(9999, "saved");
    auto before = existing;
    SessionArchive archive({profile("a"), profile("b")});
    EXPECT_EQ(profileErrorOf([&] { archive.merged(existing, SessionImportPolicy::keepBoth); }), mergeLimit);
    EXPECT_EQ(existing, before);

    SessionArchive matching({profile("saved0"), profile("a")});
    EXPECT_EQ(matching.merged(existing, SessionImportPolicy::keepExisting).size(), 10000u);
}

TEST(SessionArchive, PolicyFromTextTakesOnlyTheRawValues)
{
    EXPECT_EQ(enumFromRaw<SessionImportPolicy>(std::string_view("Keep Existing")),
              SessionImportPolicy::keepExisting);
    EXPECT_EQ(enumFromRaw<SessionImportPolicy>(std::string_view("Replace Existing")),
              SessionImportPolicy::replaceExisting);
    EXPECT_EQ(enumFromRaw<SessionImportPolicy>(std::string_view("Keep Both")), SessionImportPolicy::keepBoth);
    EXPECT_EQ(enumFromRaw<SessionImportPolicy>(std::string_view("keep both")), std::nullopt);
    EXPECT_EQ(enumFromRaw<SessionImportPolicy>(std::string_view("Keep Both ")), std::nullopt);
}
