/*
 * Session settings files: writing and reading lines, the reader's rules (first occurrence, value
 * cut at CR or LF, lines without "="), refusal of links and foreign files, all-or-nothing saves,
 * listing and deleting; whole Confs through save_settings and load_settings, and the session list.
 */
#include "storage/saved_sessions.h"
#include "storage/session_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/filename.h"
#include "base/strutils.h"
#include "conf/conf.h"
#include "settings/settings.h"
#include "storage_fixture.h"

namespace storage_test {
namespace {

class SessionSettings : public StorageTest {
protected:
    fs::path sessionFile(const char *escaped) const { return root_ / "sessions" / escaped; }

    static std::string stored(const char *session, const char *key) { return storedSetting(session, key); }

    static std::vector<std::string> listed() { return StorageTest::listed(StorageItem::SessionsDir); }
};

TEST_F(SessionSettings, WritesLinesInCallOrderAndReadsThemBack)
{
    char *error = nullptr;
    settings_w *handle = open_settings_w("web 1", &error);
    ASSERT_NE(handle, nullptr) << error;
    SettingsWriter *w = settings_w_writer(handle);
    write_setting_s(w, "HostName", "example.org");
    write_setting_i(w, "PortNumber", -22);
    FontSpec *font = fontspec_new("Mono 12");
    write_setting_fontspec(w, "Font", font);
    fontspec_free(font);
    Filename *log = filename_from_str("/var/log/x=y.log");
    write_setting_filename(w, "LogFileName", log);
    filename_free(log);
    /* Nothing replaces the file until the handle is closed. */
    EXPECT_FALSE(fs::exists(sessionFile("web%201")));
    EXPECT_EQ(close_settings_w(handle), nullptr);

    EXPECT_EQ(readFile(sessionFile("web%201")), "HostName=example.org\nPortNumber=-22\nFontName=Mono 12\n"
                                                "LogFileName=/var/log/x=y.log\n");
    EXPECT_EQ(permissions(sessionFile("web%201")), 0600u);
    EXPECT_EQ(permissions(root_), 0700u);
    EXPECT_EQ(permissions(root_ / "sessions"), 0700u);
    EXPECT_EQ(stored("web 1", "LogFileName"), "/var/log/x=y.log");
    EXPECT_EQ(stored("web 1", "Missing"), "<absent>");
    settings_r *r = open_settings_r("web 1");
    EXPECT_EQ(read_setting_i(settings_r_source(r), "PortNumber", 7), -22);
    EXPECT_EQ(read_setting_i(settings_r_source(r), "Missing", 7), 7);
    close_settings_r(r);
}

TEST_F(SessionSettings, ReaderKeepsFirstOccurrenceAndCutsAtLineEnds)
{
    writeFile(sessionFile("s"), "A=first\nA=second\nno equals sign\nB=x=y\r\nC=\n"
                                "=empty key\nD=last line without feed");
    EXPECT_EQ(stored("s", "A"), "first");
    EXPECT_EQ(stored("s", "B"), "x=y");
    EXPECT_EQ(stored("s", "C"), "");
    EXPECT_EQ(stored("s", ""), "empty key");
    EXPECT_EQ(stored("s", "D"), "last line without feed");
    EXPECT_EQ(stored("s", "no equals sign"), "<absent>");
    EXPECT_EQ(stored("missing", "A"), "<no file>");
}

TEST_F(SessionSettings, RefusesLinksAndFilesOfOtherUsers)
{
    plantUnsafeEntries(root_ / "sessions", "A=1\n");
    fs::create_directory(sessionFile("folder"));
    mkfifo(sessionFile("fifo").c_str(), 0600);

    for (const char *name : {"link", "foreign", "folder", "fifo"})
        EXPECT_EQ(stored(name, "A"), "<no file>") << name;
    EXPECT_TRUE(listed().empty());

    /* Saving over a link replaces the link; what it pointed at is untouched. */
    char *error = nullptr;
    settings_w *handle = open_settings_w("link", &error);
    ASSERT_NE(handle, nullptr) << error;
    write_setting_s(settings_w_writer(handle), "A", "2");
    EXPECT_EQ(close_settings_w(handle), nullptr);
    EXPECT_EQ(readFile(tmp_ / "outside"), "A=1\n");
    EXPECT_EQ(stored("link", "A"), "2");
}

TEST_F(SessionSettings, AbandonedOrFailedSavesKeepTheOldFile)
{
    writeFile(sessionFile("s"), "A=old\n");
    char *error = nullptr;
    settings_w *handle = open_settings_w("s", &error);
    ASSERT_NE(handle, nullptr);
    write_setting_s(settings_w_writer(handle), "A", "new");
    abandon_settings_w(handle);
    EXPECT_EQ(readFile(sessionFile("s")), "A=old\n");

    /* A write that fails partway keeps the old file and reports the failure. */
    const fs::path report = tmp_ / "report";
    const int saved = withFileSizeLimit(1000, report, [] {
        char *message = nullptr;
        settings_w *w = open_settings_w("s", &message);
        for (int i = 0; w && i < 100; i++)
            write_setting_s(settings_w_writer(w), "Key", "a value of some length");
        if (w)
            message = close_settings_w(w);
        if (message)
            fputs(message, stderr);
        return message ? 1 : 0;
    });
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(strstartswith(readFile(report).value_or("").c_str(), "Unable to save session: write(\""));
    EXPECT_EQ(readFile(sessionFile("s")), "A=old\n");

    /* A folder in the file's place cannot be renamed over. */
    fs::create_directory(sessionFile("blocked"));
    handle = open_settings_w("blocked", &error);
    ASSERT_NE(handle, nullptr);
    write_setting_s(settings_w_writer(handle), "A", "new");
    char *message = close_settings_w(handle);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(strstartswith(message, "Unable to save session: rename(\"")) << message;
    sfree(message);
    EXPECT_TRUE(fs::is_directory(sessionFile("blocked")));
    /* No staging file is left behind. */
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "sessions"), {}), 2);
}

TEST_F(SessionSettings, SavesReportFolderFileAndRenameErrors)
{
    writeFile(root_, "a file where the root should be");
    char *error = nullptr;
    EXPECT_EQ(open_settings_w("s", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error),
              "Unable to save session: " + (root_ / "sessions").string() + ": mkdir: Not a directory");
    sfree(error);

    fs::remove(root_);
    /* The longest name the file system takes is saved; one more byte is refused. */
    const std::string longest(255, 'n');
    settings_w *handle = open_settings_w(longest.c_str(), &error);
    ASSERT_NE(handle, nullptr) << error;
    EXPECT_EQ(close_settings_w(handle), nullptr);
    EXPECT_TRUE(fs::exists(sessionFile(longest.c_str())));
    const std::string long_name(256, 'n');
    handle = open_settings_w(long_name.c_str(), &error);
    ASSERT_NE(handle, nullptr) << error;
    error = close_settings_w(handle);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error), "Unable to save session: rename(\"" +
                                      sessionFile(long_name.c_str()).string() +
                                      "\") returned 'File name too long'");
    sfree(error);

    /* A sessions "folder" that is a file passes mkdir, then cannot hold the session. */
    writeFile(tmp_ / "plain", "");
    setenv("MORVASESSIONS", (tmp_ / "plain").c_str(), 1);
    EXPECT_EQ(open_settings_w("s", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error), "Unable to save session: open(\"" + (tmp_ / "plain/s").string() +
                                      "\") returned 'Not a directory'");
    sfree(error);
}

TEST_F(SessionSettings, ListsDecodedNamesOfRegularFilesOnly)
{
    for (const char *name : {"web%201", "a%2Fb", "%zz", "%4", "x%", "%4a%4A", "Default%20Settings"})
        writeFile(sessionFile(name), "");
    fs::create_directory(sessionFile("subfolder"));
    fs::create_symlink(tmp_ / "nowhere", sessionFile("dangling"));
    writeFile(sessionFile(".~web%201.0123456789ab"), ""); /* a save in progress */
    const std::vector<std::string> expected = {"%4", "%zz", "Default Settings", "JJ", "a/b", "web 1", "x%"};
    EXPECT_EQ(listed(), expected);

    del_settings("web 1");
    del_settings("never stored");
    EXPECT_FALSE(fs::exists(sessionFile("web%201")));
    EXPECT_EQ(listed().size(), expected.size() - 1);
}

TEST_F(SessionSettings, ListingWithoutAFolderIsEmpty) { EXPECT_TRUE(listed().empty()); }

TEST_F(SessionSettings, WholeConfSurvivesSaveAndLoad)
{
    Conf *conf = conf_new();
    load_open_settings(nullptr, conf);
    conf_set_str(conf, CONF_HostName, "db.example");
    conf_set_int(conf, CONF_ProxyPort, 2222);
    ASSERT_EQ(save_settings("db", conf), nullptr);

    Conf *loaded = conf_new();
    EXPECT_TRUE(load_settings("db", loaded));
    EXPECT_STREQ(conf_get_str(loaded, CONF_HostName), "db.example");
    EXPECT_EQ(conf_get_int(loaded, CONF_ProxyPort), 2222);
    EXPECT_FALSE(load_settings("none", loaded));
    EXPECT_STREQ(conf_get_str(loaded, CONF_HostName), "");
    conf_free(loaded);

    /* A value with a line break would forge a setting: nothing is saved at all. */
    conf_set_str(conf, CONF_HostName, "x\nPortNumber=1");
    char *message = save_settings("db", conf);
    EXPECT_STREQ(message, "Unable to save session: a setting holds a line break.");
    sfree(message);
    EXPECT_EQ(stored("db", "HostName"), "db.example");
    conf_free(conf);
}

TEST_F(SessionSettings, SessionListPutsDefaultsFirstThenByteOrder)
{
    for (const char *name : {"b", "Default%20Settings", "A", "a", "%C3%A9"})
        writeFile(sessionFile(name), "");
    sesslist list;
    get_sesslist(&list, true);
    std::vector<std::string> names(list.sessions, list.sessions + list.nsessions);
    const std::vector<std::string> expected = {"Default Settings", "A", "a", "b", "\xc3\xa9"};
    EXPECT_EQ(names, expected);
    get_sesslist(&list, false);
    EXPECT_EQ(list.nsessions, 0);
}

TEST_F(SessionSettings, PythonReadsTheFileTheSameWay)
{
    Conf *conf = conf_new();
    load_open_settings(nullptr, conf);
    conf_set_str(conf, CONF_HostName, "py.example");
    ASSERT_EQ(save_settings(nullptr, conf), nullptr);
    conf_free(conf);
    const std::string out = python(R"(
import sys
pairs = {}
with open(sys.argv[1], 'rb') as f:
    data = f.read()
assert data.endswith(b'\n')
for line in data.split(b'\n')[:-1]:
    key, eq, value = line.partition(b'=')
    assert eq and b'\r' not in value, line
    pairs.setdefault(key, value)
print(pairs[b'HostName'].decode(), pairs[b'PingIntervalSecs'].decode(), pairs[b'Present'].decode(),
      pairs[b'HostKey'].decode())
)",
                                   sessionFile("Default%20Settings").string());
    EXPECT_EQ(out, "py.example 0 1 ed448,ed25519,ecdsa,rsa,dsa,WARN\n");
}

} // namespace
} // namespace storage_test
