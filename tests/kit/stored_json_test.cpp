/*
 * The bounded reader of stored JSON files: hostile documents (deep nesting, lists of millions of
 * entries, numbers out of range, broken text) refused with where the parser stopped, and the same
 * documents through each reader of a stored file, each refusing with its own sentence and never
 * the JSON library's words, the connection file left as it was. The deepest and the longest
 * documents the formats write still read.
 */
#include "kit/records/loaded_profiles.h"
#include "kit/records/sessions_file_import.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace kit;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;
using kit_test::writeFile;

namespace {

const std::string notJson = "The connection file is not valid JSON.";
const std::string notSessionsFile = "This is not a valid Kestrune sessions file.";
const std::size_t tenMiB = 10 * 1024 * 1024;

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// `depth` arrays, one inside the other.
std::string nestedArrays(std::size_t depth) { return repeated("[", depth) + repeated("]", depth); }

std::string nestedObjects(std::size_t depth)
{
    return repeated(R"({"a":)", depth - 1) + "{}" + repeated("}", depth - 1);
}

// An array of `count` copies of `item`.
std::string arrayOf(std::size_t count, std::string_view item)
{
    return "[" + repeated(std::string(item) + ",", count - 1) + std::string(item) + "]";
}

std::string objectOf(std::size_t count)
{
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
    return text + "}";
}

// Nesting levels of containers around the deepest value, the document's own one included.
std::size_t depthOf(const Json &j)
{
    if (!j.is_structured())
        return 0;
    std::size_t deepest = 0;
    for (const auto &item : j)
        deepest = std::max(deepest, depthOf(item));
    return deepest + 1;
}

// The byte the parser itself reports for text it refuses.
std::size_t parserByte(const std::string &text)
{
    try {
        [[maybe_unused]] const Json parsed = Json::parse(text);
    } catch (const Json::parse_error &error) {
        return error.byte;
    }
    ADD_FAILURE() << "parsed: " << text;
    return 0;
}

// Where readStoredJson stops the text, or nothing when it reads it.
std::optional<std::size_t> refusalByte(const std::string &text)
{
    try {
        [[maybe_unused]] const Json read = readStoredJson(text);
    } catch (const UnreadableJson &error) {
        return error.byte();
    }
    return std::nullopt;
}

ConnectionProfile profile(std::string name)
{
    return ConnectionProfile(std::move(name), ConnectionKind::ssh, "host.example", std::nullopt, "me", "",
                             9600);
}

// A profile holding every nested record the formats write, a forwarding rule deepest.
ConnectionProfile deepestProfile()
{
    auto deep = profile("deep");
    TerminalOptions terminal;
    terminal.flags = {{"bce", true}};
    terminal.colours = {{3, 0x123456}};
    deep.terminal = terminal;
    ConnectionOptions connection;
    ProxyOptions proxy;
    proxy.method = ProxyMethod::http;
    proxy.host = "proxy.example";
    connection.proxy = proxy;
    connection.forwardings = {PortForwarding{}};
    deep.connection = connection;
    return deep;
}

std::string connectionsFile(const std::string &version, const std::string &connections)
{
    return R"({"version": )" + version + R"(, "connections": )" + connections + "}";
}

std::string sessionsFile(const std::string &version, const std::string &profiles)
{
    return R"({"format": "com.dravenloe.tidewell.sessions", "version": )" + version + R"(, "profiles": )" +
           profiles + "}";
}

struct Hostile {
    const char *label;
    std::string version = "42";
    std::string list = "[]"; // the document's list of sessions
    std::string whole = ""; // the whole file instead, when not empty
    std::string connectionsSentence =
        notJson; // ProfileStore's; the sessions file always says notSessionsFile
};

const std::vector<Hostile> &hostileDocuments()
{
    static const std::vector<Hostile> documents{
        {.label = "10 MiB of [", .whole = repeated("[", tenMiB)},
        {.label = "an ignored member nested 9 deep",
         .list = "[{\"ignored\": " + nestedArrays(maximumStoredJsonDepth - 2) + "}]"},
        {.label = "10,001 sessions", .list = arrayOf(maximumStoredSessions + 1, "{}")},
        {.label = "10 MiB of {},", .list = arrayOf(tenMiB / 3 - 40, "{}")},
        {.label = "a session of 10,001 members", .list = "[" + objectOf(maximumStoredSessions + 1) + "]"},
        {.label = "version 1e400",
         .version = "1e400",
         .connectionsSentence = "The connection file is not valid JSON at line 1, column 17."},
        {.label = "version -1e400",
         .version = "-1e400",
         .connectionsSentence = "The connection file is not valid JSON at line 1, column 18."},
        {.label = "a port of 1e400",
         .list = R"([{"port": 1e400}])",
         .connectionsSentence = "The connection file is not valid JSON at line 1, column 46."},
        // The records' own refusals, which name the place.
        {.label = "version as text",
         .version = "\"42\"",
         .connectionsSentence = "Cannot read version: expected an integer."},
        {.label = "version 2^64",
         .version = "18446744073709551616",
         .connectionsSentence = "Cannot read version: the number is out of range."},
        {.label = "the list as an object",
         .list = "{}",
         .connectionsSentence = "Cannot read connections: expected an array."},
    };
    return documents;
}

// The sentence a reader refuses `read` with: the ProfileError's or the DecodingError's.
std::string refusalOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const ProfileError &error) {
        return error.message();
    } catch (const DecodingError &error) {
        return error.what();
    }
    return kit_test::noError;
}

} // namespace

TEST(StoredJson, NestingAndEntriesPastTheBoundsStopTheParse)
{
    const std::pair<const char *, std::string> refused[] = {
        {"arrays one level too deep", nestedArrays(maximumStoredJsonDepth + 1)},
        {"objects one level too deep", nestedObjects(maximumStoredJsonDepth + 1)},
        {"10 MiB of [", repeated("[", tenMiB)},
        {"10,001 array entries", arrayOf(maximumStoredSessions + 1, "0")},
        {"10,001 object members", objectOf(maximumStoredSessions + 1)},
        {"10,001 entries three levels down", "{\"a\": [" + arrayOf(maximumStoredSessions + 1, "{}") + "]}"},
        {"10,001 times the same member", "{" + repeated(R"("a": 0, )", maximumStoredSessions) + R"("a": 0})"},
        {"10 MiB of {},", arrayOf(tenMiB / 3, "{}")},
    };
    for (const auto &[label, text] : refused)
        EXPECT_EQ(refusalByte(text), std::optional<std::size_t>(0)) << label;

    const std::pair<const char *, std::string> read[] = {
        {"arrays at the bound", nestedArrays(maximumStoredJsonDepth)},
        {"objects at the bound", nestedObjects(maximumStoredJsonDepth)},
        {"10,000 array entries", arrayOf(maximumStoredSessions, "[1, \"two\", null, true, 2.5, -3]")},
        {"10,000 object members", objectOf(maximumStoredSessions)},
        {"a repeated member, the last kept", R"({"a": 1, "a": {"b": [2]}})"},
        {"a lone number", "-12.5e3"},
    };
    for (const auto &[label, text] : read) {
        EXPECT_EQ(refusalByte(text), std::nullopt) << label;
        EXPECT_EQ(readStoredJson(text), Json::parse(text)) << label;
    }
}

TEST(StoredJson, TextTheParserRefusesSaysWhereItStopped)
{
    // A number out of range stops the parse where it ends, as broken text does.
    EXPECT_EQ(refusalByte(R"({"version": 1e400})"), std::optional<std::size_t>(17));
    EXPECT_EQ(refusalByte("[-1e400]"), std::optional<std::size_t>(7));
    const std::string broken[] = {
        "", "{\"version\": 42, ", "{\n  \"version\": x\n}", "[\"\xff\"]", "{} {}", "/* note */ {}", "[1,]",
    };
    for (const auto &text : broken)
        EXPECT_EQ(refusalByte(text), std::optional<std::size_t>(parserByte(text))) << text;
}

TEST(StoredJson, EachReaderRefusesAHostileFileInItsOwnSentence)
{
    TemporaryFolder folder;
    const ProfileStore store(folder / "connections.json");
    for (const auto &hostile : hostileDocuments()) {
        const std::string connections =
            hostile.whole.empty() ? connectionsFile(hostile.version, hostile.list) : hostile.whole;
        writeFile(store.url(), connections);
        EXPECT_EQ(refusalOf([&] { store.load(); }), hostile.connectionsSentence) << hostile.label;
        EXPECT_EQ(readFile(store.url()), connections) << hostile.label;

        const std::string sessions =
            hostile.whole.empty() ? sessionsFile(hostile.version, hostile.list) : hostile.whole;
        EXPECT_EQ(refusalOf([&] { SessionArchive::decode(sessions); }), notSessionsFile) << hostile.label;
        EXPECT_EQ(refusalOf([&] { SessionsFileImport::decode(sessions); }), notSessionsFile) << hostile.label;
    }
}

TEST(StoredJson, TheDeepestAndLongestDocumentsTheFormatsWriteStillRead)
{
    const auto deep = deepestProfile();
    const std::string archived = SessionArchive({deep}).encoded();
    EXPECT_EQ(depthOf(Json::parse(archived)), 6u); // the bound leaves two levels over this
    EXPECT_LT(depthOf(Json::parse(archived)), maximumStoredJsonDepth);
    EXPECT_EQ(SessionArchive::decode(archived).profiles(), std::vector{deep.validated(false)});
    EXPECT_EQ(SessionsFileImport::decode(archived).archive.profiles(), std::vector{deep.validated(false)});

    TemporaryFolder folder;
    const ProfileStore store(folder / "connections.json");
    std::vector<ConnectionProfile> longest;
    for (std::size_t i = 0; i < maximumStoredSessions - 1; ++i)
        longest.push_back(profile("s" + std::to_string(i)));
    longest.push_back(deep);
    store.save(longest);
    EXPECT_EQ(store.load(), longest);
    EXPECT_EQ(SessionArchive::decode(SessionArchive(longest).encoded()).profiles().size(),
              maximumStoredSessions);
}
