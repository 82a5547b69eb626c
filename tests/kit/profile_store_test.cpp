/*
 * ProfileStore on real files: a missing file, the versions read and written, the sorted
 * pretty-printed document, folder and file permissions, whole-load failures that leave the file
 * as it was, the file's own sentence for text that is not JSON, text that is not valid UTF-8 refused before anything is written, and files and
 * folders that are not safe to use refused before anything is read or written.
 */
#include "kit/records/profile_store.h"

#include "kit_test_support.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kit;
using kit_test::json;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;
using kit_test::writeFile;
namespace fs = std::filesystem;

namespace {

const std::string unsafeFile =
    "The connection file must be a regular file of at most 10 MB, not a symbolic link.";
const std::string unsafeFolder =
    "The folder that holds the connection file must belong to you and be writable by you alone.";

const std::string newerVersionError = "This connection file was created by a newer version of Kestrune.";
const std::string unknownVersionError =
    "This connection file is not a Kestrune sessions file of a known version.";

ConnectionProfile profile(std::string name)
{
    return ConnectionProfile(std::move(name), ConnectionKind::ssh, "host.example", std::nullopt, "me", "",
                             9600);
}

mode_t permissionsOf(const fs::path &p)
{
    struct stat st;
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

std::string document(int version, const std::string &connections = "[]")
{
    return R"({"version": )" + std::to_string(version) + R"(, "connections": )" + connections + "}";
}

} // namespace

TEST(ProfileStore, NoFileIsAnEmptyListAndCreatesNothing)
{
    TemporaryFolder folder;
    ProfileStore store(folder / "not-yet" / "connections.json");
    EXPECT_TRUE(store.load().empty());
    EXPECT_FALSE(fs::exists(folder / "not-yet"));
    EXPECT_TRUE(ProfileStore(folder / "connections.json").load().empty());
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(ProfileStore, ReadsVersionsOneToFortyTwo)
{
    TemporaryFolder folder;
    auto path = folder / "connections.json";
    ProfileStore store(path);
    for (int version : {1, 32, 42}) {
        writeFile(path, document(version, "[" + profile("a").toJson().dump() + "]"));
        EXPECT_EQ(store.load().size(), 1u) << version;
    }
    for (int version : {43, 1000}) {
        writeFile(path, document(version));
        EXPECT_EQ(profileErrorOf([&] { store.load(); }), newerVersionError) << version;
    }
    // Below 1 is no version at all, not a newer one.
    for (int version : {0, -1}) {
        writeFile(path, document(version));
        EXPECT_EQ(profileErrorOf([&] { store.load(); }), unknownVersionError) << version;
    }
    // A newer file's values may be unknown here; the version speaks first.
    writeFile(path, document(43, R"([{"kind": "Carrier pigeon"}])"));
    EXPECT_EQ(profileErrorOf([&] { store.load(); }), newerVersionError);
}

TEST(ProfileStore, UnreadableDocumentsFailWholeAndLeaveTheFile)
{
    TemporaryFolder folder;
    auto path = folder / "connections.json";
    ProfileStore store(path);
    Json bad = profile("bad").toJson();
    bad["kind"] = "ssh";
    const std::string documents[] = {
        document(42, "[" + profile("good").toJson().dump() + "," + bad.dump() + "]"),
        R"({"connections": []})",
        R"({"version": "42", "connections": []})",
        R"({"version": 42})",
        R"({"version": 42, "connections": {}})",
        "[]",
    };
    for (const auto &text : documents) {
        writeFile(path, text);
        EXPECT_THROW(store.load(), DecodingError) << text;
        EXPECT_EQ(readFile(path), text);
    }
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_THROW(store.load(), std::system_error); // a folder in the file's place
}

// The file's own sentence with where the text stops being JSON, never the parser's wording.
TEST(ProfileStore, TextThatIsNotJsonSaysWhereInTheFile)
{
    TemporaryFolder folder;
    auto path = folder / "connections.json";
    ProfileStore store(path);
    const std::pair<std::string, std::string> cases[] = {
        {"{\"version\": 42, ", "line 1, column 17"},
        {"{\n  \"version\": x\n}", "line 2, column 14"},
        {"{\"version\": 42,\n \"connections\": [\n  \"\xff\"]}", "line 3, column 4"},
        {"", "line 1, column 1"},
    };
    for (const auto &[text, where] : cases) {
        writeFile(path, text);
        EXPECT_EQ(profileErrorOf([&] { store.load(); }),
                  "The connection file is not valid JSON at " + where + ".")
            << text;
        EXPECT_EQ(readFile(path), text);
    }
}

TEST(ProfileStore, SaveWritesSortedPrettyJsonWithTheFormatVersion)
{
    TemporaryFolder folder;
    ProfileStore store(folder / "connections.json");
    store.save({});
    EXPECT_EQ(json(readFile(store.url()).c_str()), json(R"({"connections": [], "version": 32})"));

    auto padded = profile("padded");
    padded.terminal = TerminalOptions();
    padded.terminal->textPadding = 0;
    store.save({profile("first"), padded});
    std::string text = readFile(store.url());
    EXPECT_LT(text.find("\"connections\""), text.find("\"version\""));
    EXPECT_EQ(json(text.c_str())["version"], 37);
    // One member per line: the members of a profile come in sorted order, each on its own line.
    const char *members[] = {"\"baud\"", "\"closeOnExit\"", "\"host\"",           "\"id\"",      "\"kind\"",
                             "\"name\"", "\"port\"",        "\"privateKeyPath\"", "\"username\""};
    std::size_t at = 0;
    for (const char *member : members) {
        auto found = text.find(member, at);
        ASSERT_NE(found, std::string::npos) << member;
        EXPECT_EQ(text.rfind('\n', found), text.find_last_not_of(' ', found - 1)) << member;
        at = found;
    }
}

TEST(ProfileStore, SaveAndLoadKeepEveryProfileInOrder)
{
    TemporaryFolder folder;
    ProfileStore store(folder / "connections.json");
    auto full = profile("full");
    full.closeOnExit.reset();
    full.connection = ConnectionOptions();
    full.connection->proxy = ProxyOptions();
    full.connection->proxy->method = ProxyMethod::sshJump;
    full.connection->forwardings = {PortForwarding()};
    full.logging = LoggingOptions();
    full.serial = SerialOptions();
    full.terminal = TerminalOptions();
    const std::vector<ConnectionProfile> profiles{profile("b"), full, profile("a")};
    store.save(profiles);
    EXPECT_EQ(store.load(), profiles);
    EXPECT_EQ(json(readFile(store.url()).c_str())["version"], 39);

    std::string first = readFile(store.url());
    store.save(store.load());
    EXPECT_EQ(readFile(store.url()), first);
}

TEST(ProfileStore, NewFoldersArePrivateAndExistingOnesKeptAsTheyAre)
{
    TemporaryFolder folder;
    ProfileStore store(folder / "data" / "kestrune" / "connections.json");
    store.save({profile("a")});
    EXPECT_EQ(permissionsOf(folder / "data"), 0700u);
    EXPECT_EQ(permissionsOf(folder / "data" / "kestrune"), 0700u);
    EXPECT_EQ(permissionsOf(store.url()), 0600u);

    fs::create_directory(folder / "shared");
    ::chmod((folder / "shared").c_str(), 0755);
    ProfileStore(folder / "shared" / "connections.json").save({});
    EXPECT_EQ(permissionsOf(folder / "shared"), 0755u);
    EXPECT_EQ(permissionsOf(folder / "shared" / "connections.json"), 0600u);

    writeFile(folder / "plain-file", "");
    EXPECT_THROW(ProfileStore(folder / "plain-file" / "x" / "connections.json").save({}), std::system_error);
}

TEST(ProfileStore, TextThatIsNotUtf8IsRefusedBeforeWriting)
{
    TemporaryFolder folder;
    ProfileStore store(folder / "connections.json");
    store.save({profile("kept")});
    std::string before = readFile(store.url());

    auto broken = profile("caf\xe9");
    EXPECT_EQ(profileErrorOf([&] {
                  store.save({profile("new"), broken});
              }),
              "The sessions cannot be saved because one of them holds text that is not valid UTF-8.");
    EXPECT_EQ(readFile(store.url()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(ProfileStore, LinksOversizedFilesAndOtherKindsAreRefusedAndKept)
{
    TemporaryFolder folder;
    auto path = folder / "data" / "connections.json";
    ProfileStore store(path);
    store.save({profile("real")});
    const std::string saved = readFile(path);
    auto elsewhere = folder / "elsewhere.json";
    const std::vector<std::pair<std::string, std::function<void()>>> setups = {
        {"symbolic link to a good file",
         [&] {
             fs::rename(path, elsewhere);
             fs::create_symlink(elsewhere, path);
         }},
        {"one byte over the cap", [&] { fs::resize_file(path, ProfileStore::maximumFileBytes + 1); }},
        {"far over the cap", [&] { fs::resize_file(path, std::uintmax_t{1} << 40); }}, // sparse
        {"named pipe",
         [&] {
             fs::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         }},
    };
    for (const auto &[what, setup] : setups) {
        fs::remove(elsewhere);
        fs::remove_all(path);
        store.save({profile("real")});
        setup();
        auto before = fs::symlink_status(path).type();
        auto size = fs::is_regular_file(fs::symlink_status(path)) ? fs::file_size(path) : 0;
        EXPECT_EQ(profileErrorOf([&] { store.load(); }), unsafeFile) << what;
        EXPECT_EQ(fs::symlink_status(path).type(), before) << what;
        if (before == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(path), size) << what;
        }
    }

    // Saving over a link would leave the file it points to behind.
    fs::remove_all(path);
    writeFile(elsewhere, saved);
    fs::create_symlink(elsewhere, path);
    EXPECT_EQ(profileErrorOf([&] { store.save({profile("new")}); }), unsafeFile);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readFile(elsewhere), saved);

    // A file of exactly the cap is still read.
    fs::remove(path);
    writeFile(path, document(40) + std::string(ProfileStore::maximumFileBytes - document(40).size(), ' '));
    EXPECT_TRUE(store.load().empty());
}

TEST(ProfileStore, FoldersOthersCanWriteOrOwnAreRefusedBeforeUse)
{
    const uid_t nobody = ::getpwnam("nobody")->pw_uid;
    TemporaryFolder folder;
    auto data = folder / "data";
    auto path = data / "connections.json";
    ProfileStore store(path);
    auto run = [](const std::string &command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; };
    const std::vector<std::pair<std::string, std::function<void()>>> setups = {
        {"group-writable", [&] { ::chmod(data.c_str(), 0770); }},
        {"writable by others", [&] { ::chmod(data.c_str(), 0703); }},
        {"another user's", [&] { ASSERT_EQ(::chown(data.c_str(), nobody, -1), 0); }},
        {"grants a user write", [&] { run("setfacl -m u:nobody:rwx,m::rx '" + data.string() + "'"); }},
        {"a symbolic link",
         [&] {
             fs::rename(data, folder / "real");
             fs::create_directory_symlink(folder / "real", data);
         }},
    };
    for (const auto &[what, setup] : setups) {
        fs::remove_all(folder / "real");
        fs::remove_all(data);
        store.save({profile("kept")});
        const std::string before = readFile(path);
        setup();
        EXPECT_EQ(profileErrorOf([&] { store.load(); }), unsafeFolder) << what;
        EXPECT_EQ(profileErrorOf([&] { store.save({profile("new")}); }), unsafeFolder) << what;
        EXPECT_EQ(readFile(path), before) << what;
    }

    // Readable by others is no risk: such a folder is used as it stands.
    fs::remove_all(folder / "real");
    fs::remove_all(data);
    store.save({profile("kept")});
    ::chmod(data.c_str(), 0755);
    run("setfacl -m u:nobody:rx '" + data.string() + "'");
    store.save({profile("new")});
    auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, "new");
}
