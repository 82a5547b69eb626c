/*
 * Sessions outside the stored bounds, and a second session with an id already seen, refused one
 * at a time: one table of bad values run through the load of connections.json, the import of a
 * sessions file and, where an export can hold the value, the Windows import. The other sessions
 * still come through, and the saved file is left as it was. Both imports also refuse alone a
 * session that the archive's checks or the file's coding refuse, a repeated name among them.
 */
#include "kit/records/loaded_profiles.h"
#include "kit/records/session_admission.h"
#include "kit/records/sessions_file_import.h"

#include "windows_export_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace kit;
using namespace kit_test;
using testing::ElementsAre;

namespace {

const std::string longHost = "Use a host name, IP address, or device path of at most 255 bytes.";
const std::string badHost =
    "Use a host name, IP address, or device path without spaces or control characters.";
const std::string badPort = "Choose a port from 1 to 65535.";
const std::string longName = "Use a session name of at most 4096 bytes.";
const std::string repeatedID = "An earlier session of this file has the same id.";

ConnectionProfile sshProfile(const std::string &name, const std::string &host = "good.example")
{
    return ConnectionProfile(name, ConnectionKind::ssh, host, std::nullopt, "me", "", 9600);
}

struct BadValue {
    const char *label;
    std::function<void(ConnectionProfile &bad, const ConnectionProfile &first)> spoil;
    std::string sentence; // empty: the value is within bounds and kept
    std::vector<std::string> windowsLines; // the same value in an export; none when it cannot hold it
    std::string windowsName = "bad"; // the session's key in the export
};

const std::vector<BadValue> &badValues()
{
    static const std::vector<BadValue> values{
        {"a host of 65,000 bytes", [](auto &p, auto &) { p.host = std::string(65000, 'h'); }, longHost,
         sshTo(std::string(65000, 'h'))},
        {"a host of 256 bytes", [](auto &p, auto &) { p.host = std::string(256, 'h'); }, longHost,
         sshTo(std::string(256, 'h'))},
        {"a host of 255 bytes", [](auto &p, auto &) { p.host = std::string(255, 'h'); }, "",
         sshTo(std::string(255, 'h'))},
        {"a host with a control character", [](auto &p, auto &) { p.host = "bad\x1b.example"; }, badHost,
         sshTo("bad\x1b.example")},
        {"port -5", [](auto &p, auto &) { p.port = -5; }, badPort,
         sshTo("bad.example", {dword("PortNumber", -5)})},
        {"port 65536", [](auto &p, auto &) { p.port = 65536; }, badPort,
         sshTo("bad.example", {dword("PortNumber", 65536)})},
        // An export's session names end at 1024 bytes, below the bound.
        {"a name of 4097 bytes", [](auto &p, auto &) { p.name = std::string(4097, 'n'); }, longName, {}},
        {"a name of 9 MiB", [](auto &p, auto &) { p.name = std::string(9 << 20, 'n'); }, longName, {}},
        {"a name of 4096 bytes", [](auto &p, auto &) { p.name = std::string(4096, 'n'); }, "", {}},
        {"a name of 1024 bytes", [](auto &p, auto &) { p.name = std::string(1024, 'n'); }, "",
         sshTo("bad.example"), std::string(1024, 'n')},
        {"the id of the session before it", [](auto &p, auto &before) { p.id = before.id; }, repeatedID, {}},
    };
    return values;
}

// The first session of every file, whose id the repeated-id row takes.
ConnectionProfile first()
{
    static const ConnectionProfile profile = sshProfile("first", "first.example");
    return profile;
}

ConnectionProfile spoiled(const BadValue &value)
{
    auto profile = sshProfile("bad", "bad.example");
    value.spoil(profile, first());
    return profile;
}

Json documentOf(const std::vector<ConnectionProfile> &profiles)
{
    Json list = Json::array();
    for (const auto &p : profiles)
        list.push_back(p.toJson());
    return list;
}

std::string connectionsFile(const std::vector<ConnectionProfile> &profiles)
{
    return Json{{"version", 42}, {"connections", documentOf(profiles)}}.dump();
}

std::string sessionsFileOf(const Json &list)
{
    return Json{{"format", "com.dravenloe.tidewell.sessions"}, {"version", 42}, {"profiles", list}}.dump();
}

std::string sessionsFile(const std::vector<ConnectionProfile> &profiles)
{
    return sessionsFileOf(documentOf(profiles));
}

// A session that its file's own coding or the archive's checks refuse, as the file holds it.
struct RefusedEntry {
    const char *label;
    Json entry;
    std::string shown; // the name its notice gives
    std::string sentence;
};

std::vector<RefusedEntry> refusedEntries()
{
    const auto bad = sshProfile("bad", "bad.example");
    auto logging = [&](const std::string &path, const Json &existingFile) {
        Json entry = bad.toJson();
        entry["logging"] = LoggingOptions{SessionLogMode::printable, path}.toJson();
        entry["logging"]["existingFile"] = existingFile;
        return entry;
    };
    auto renamed = [&](const std::string &name) {
        auto profile = bad;
        profile.name = name;
        return profile.toJson();
    };
    Json withoutID = bad.toJson();
    withoutID.erase("id");
    Json defaults = bad.toJson();
    defaults["name"] = "Default Settings";
    Json withKind = bad.toJson();
    withKind["kind"] = std::string(1 << 20, 'v');
    return {
        {"a relative log path", logging("logs/bad.log", 0), "bad",
         "Choose an absolute log file path, without control characters, shorter than 4096 bytes."},
        {"an unknown existing-file value", logging("/tmp/bad.log", 7), "bad",
         "Cannot read profiles[1].logging.existingFile: unknown value 7."},
        {"an unknown value of 1 MiB", withKind, "bad",
         "Cannot read profiles[1].kind: unknown value \"" + std::string(211, 'v') + "\u2026"},
        {"the name of the session before it", renamed("first"), "first",
         "An earlier session of this file has the same name."},
        {"Default Settings with another id", defaults, "Default Settings",
         "The sessions file has an invalid Default Settings entry."},
        {"no id", withoutID, "bad", "Cannot read profiles[1].id: the key is missing."},
        {"no session at all", 5, "Session 2", "Cannot read profiles[1]: expected an object."},
    };
}

std::vector<std::string> namesOf(const std::vector<ConnectionProfile> &profiles)
{
    std::vector<std::string> names;
    for (const auto &p : profiles)
        names.push_back(p.name.size() > 16 ? p.name.substr(0, 16) + "..." : p.name);
    return names;
}

} // namespace

TEST(SessionAdmission, EachBadValueRefusesOnlyItsSessionOnLoadAndOnImport)
{
    for (const auto &value : badValues()) {
        const auto bad = spoiled(value);
        const std::vector<ConnectionProfile> file{first(), bad, sshProfile("last", "last.example")};
        const bool refused = !value.sentence.empty();
        const std::vector<std::string> kept =
            refused ? std::vector<std::string>{"first", "last"} : namesOf(file);
        const std::string shown = SessionAdmission::shownName(bad);

        auto loaded = decodeProfiles(connectionsFile(file));
        EXPECT_EQ(namesOf(loaded.profiles), kept) << value.label << " on load";
        EXPECT_EQ(loaded.refusals, refused
                                       ? std::vector<std::string>{"The saved session \u201c" + shown +
                                                                  "\u201d was not loaded: " + value.sentence}
                                       : std::vector<std::string>{})
            << value.label << " on load";

        auto imported = SessionsFileImport::decode(sessionsFile(file));
        EXPECT_EQ(namesOf(imported.archive.profiles()), kept) << value.label << " on import";
        EXPECT_EQ(imported.skippedCount, refused ? 1u : 0u) << value.label << " on import";
        ASSERT_EQ(imported.notices.size(), refused ? 1u : 0u) << value.label << " on import";
        if (refused) {
            EXPECT_EQ(imported.notices[0].session, shown) << value.label;
            EXPECT_EQ(imported.notices[0].message, "Session skipped: " + value.sentence) << value.label;
        }

        if (value.windowsLines.empty())
            continue;
        auto windows = decodeUtf8(exportOf({session("first", sshTo("first.example")),
                                            session(value.windowsName, value.windowsLines),
                                            session("last", sshTo("last.example"))}));
        EXPECT_EQ(namesOf(windows.archive.profiles()), kept) << value.label << " from Windows";
        std::vector<std::string> skips;
        for (const auto &message : messagesFor(windows, value.windowsName))
            if (message.starts_with("Session skipped: "))
                skips.push_back(message);
        EXPECT_EQ(skips, refused ? std::vector<std::string>{"Session skipped: " + value.sentence}
                                 : std::vector<std::string>{})
            << value.label << " from Windows";
    }
}

TEST(SessionAdmission, AnImportRefusesTheSessionTheArchiveOrItsCodingRefusesAlone)
{
    for (const auto &refused : refusedEntries()) {
        const Json list{first().toJson(), refused.entry, sshProfile("last", "last.example").toJson()};
        auto imported = SessionsFileImport::decode(sessionsFileOf(list));
        EXPECT_EQ(namesOf(imported.archive.profiles()), (std::vector<std::string>{"first", "last"}))
            << refused.label;
        EXPECT_EQ(imported.skippedCount, 1u) << refused.label;
        ASSERT_EQ(imported.notices.size(), 1u) << refused.label;
        EXPECT_EQ(imported.notices[0].session, refused.shown) << refused.label;
        EXPECT_EQ(imported.notices[0].message, "Session skipped: " + refused.sentence) << refused.label;
        // The archive itself, as an export is read back, still refuses the file whole.
        EXPECT_NE(profileErrorOf([&] { SessionArchive::decode(sessionsFileOf(list)); }), noError)
            << refused.label;
    }
}

TEST(SessionAdmission, TwoExportKeysThatDecodeToOneNameSkipTheSecondByName)
{
    auto windows = decodeUtf8(
        exportOf({session("web", sshTo("first.example")), session("w%65b", sshTo("second.example")),
                  session("last", sshTo("last.example"))}));
    ASSERT_EQ(namesOf(windows.archive.profiles()), (std::vector<std::string>{"web", "last"}));
    EXPECT_EQ(windows.archive.profiles()[0].host, "first.example");
    EXPECT_EQ(windows.skippedCount, 1u);
    EXPECT_THAT(messagesFor(windows, "web"),
                testing::Contains("Session skipped: An earlier session of this file has the same name."));
}

TEST(SessionAdmission, AnExportsSecondDefaultSettingsSessionIsSkippedByItsName)
{
    auto windows =
        decodeUtf8(exportOf({session("Default%20Settings", {}), session("web", sshTo("web.example")),
                             session("Default Settings", {str("HostName", "other.example")})}));
    ASSERT_EQ(windows.archive.profiles().size(), 2u);
    EXPECT_EQ(windows.archive.profiles()[0].host, "");
    EXPECT_EQ(windows.skippedCount, 1u);
    EXPECT_THAT(messagesFor(windows, "Default Settings"),
                testing::Contains("Session skipped: " + repeatedID));
}

TEST(SessionAdmission, AFileOfRefusedSessionsOnlySaysWhy)
{
    auto bad = sshProfile("bad");
    bad.port = -5;
    EXPECT_EQ(profileErrorOf([&] { SessionsFileImport::decode(sessionsFile({bad})); }), badPort);
    EXPECT_THAT(decodeProfiles(connectionsFile({bad})).profiles, ElementsAre());
}

TEST(SessionAdmission, ALoadLeavesTheRefusedSessionInTheFileUntilASave)
{
    TemporaryFolder folder;
    ProfileStore store(folder / "connections.json");
    auto bad = sshProfile("bad");
    bad.port = -5;
    const std::string text = connectionsFile({first(), bad});
    writeFile(store.url(), text);
    auto loaded = loadProfiles(store);
    EXPECT_EQ(namesOf(loaded.profiles), std::vector<std::string>{"first"});
    EXPECT_EQ(loaded.refusals.size(), 1u);
    EXPECT_EQ(readFile(store.url()), text);
    store.save(loaded.profiles);
    EXPECT_EQ(namesOf(store.load()), std::vector<std::string>{"first"});
    EXPECT_TRUE(loadProfiles(store).refusals.empty());
}

TEST(SessionAdmission, ASentenceNamesASessionOnOneLineAndCutShort)
{
    EXPECT_EQ(SessionAdmission::shownName(sshProfile("web")), "web");
    EXPECT_EQ(SessionAdmission::shownName(sshProfile(" ", "host.example")), "host.example");
    EXPECT_EQ(SessionAdmission::shownName(sshProfile("a\nb\x1b")), "ab");
    EXPECT_EQ(SessionAdmission::shownName(sshProfile(std::string(64, 'n'))), std::string(64, 'n'));
    EXPECT_EQ(SessionAdmission::shownName(sshProfile(std::string(9 << 20, 'n'))),
              std::string(64, 'n') + "\u2026");
}
