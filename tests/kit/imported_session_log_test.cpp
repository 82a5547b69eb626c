/*
 * Imported sessions that write a session log, from a Windows export and from a sessions file:
 * the review names every log file, and a log that would go into a file already there, or whose
 * name is made only when the session opens, is asked about at the first open instead of being
 * appended to or overwritten.
 */
#include "kit/records/sessions_file_import.h"

#include "windows_export_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit_test;
using testing::ElementsAre;

namespace {

const std::string existingNotice =
    "The log file already exists, so its existing-file policy is now Ask: opening the session asks "
    "before writing into it.";
const std::string placeholderNotice =
    "The log file is named when the session opens, so its existing-file policy is now Ask: opening "
    "the session asks before writing into a file that is already there.";

std::string logsTo(const std::string &path) { return "This session logs its output to " + path + "."; }

LoggingOptions logging(const std::string &path, ExistingLogFile existing)
{
    LoggingOptions options;
    options.mode = SessionLogMode::raw;
    options.path = path;
    options.existingFile = existing;
    return options;
}

// How one logging record comes out of each import: its notices and its policy.
struct Reviewed {
    std::vector<std::string> notices;
    ExistingLogFile existingFile;
};

Reviewed throughWindows(const LoggingOptions &options)
{
    std::vector<std::string> lines{dword("LogType", rawValue(options.mode)), str("LogFileName", options.path),
                                   dword("LogFileClash", rawValue(options.existingFile))};
    auto import = decodeUtf8(exportOf({session("s", sshTo("s.example", lines))}));
    // Without the notices of settings the export leaves out.
    std::vector<std::string> notices;
    for (const auto &message : messagesFor(import, "s"))
        if (message.find(" omitted: ") == std::string::npos && !message.starts_with("Not imported: "))
            notices.push_back(message);
    return {notices, import.archive.profiles().at(0).loggingOptions().existingFile};
}

Reviewed throughSessionsFile(const LoggingOptions &options)
{
    ConnectionProfile profile("s", ConnectionKind::ssh, "s.example", std::nullopt, "", "", 9600);
    profile.setLoggingOptions(options);
    auto import = SessionsFileImport::decode(SessionArchive({profile}).encoded());
    return {messagesFor(import, "s"), import.archive.profiles().at(0).loggingOptions().existingFile};
}

} // namespace

// A peer's line must not land in the user's authorized_keys because an export said so.
TEST(ImportedSessionLogs, AnExportCannotAppendToAFileOfTheUserUnseen)
{
    TemporaryFolder home;
    const std::string keys = (home / "authorized_keys").string();
    writeFile(keys, "ssh-ed25519 AAAA mine\n");
    const auto text = exportOf(
        {session("raw", {str("Protocol", "raw"), str("HostName", "peer.example"), dword("LogType", 2),
                         str("LogFileName", keys), dword("LogFileClash", 0), dword("LogHeader", 0)})});
    auto import = decodeUtf8(text);
    const auto messages = messagesFor(import, "raw");
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], logsTo(keys));
    EXPECT_EQ(messages[1], existingNotice);
    const LoggingOptions imported = import.archive.profiles().at(0).loggingOptions();
    EXPECT_EQ(imported.existingFile, ExistingLogFile::ask);
    EXPECT_EQ(imported.path, keys);
    EXPECT_FALSE(imported.includeHeader) << "every other value maps as it always has";
    EXPECT_EQ(readFile(keys), "ssh-ed25519 AAAA mine\n");
}

TEST(ImportedSessionLogs, BothImportsNameEveryLogAndAskWhereTheFileMayBeThere)
{
    TemporaryFolder folder;
    const std::string existing = (folder / "existing.log").string();
    writeFile(existing, "kept\n");
    const std::string missing = (folder / "new.log").string();
    const std::string made = (folder / "&H-&Y&M&D.log").string();
    struct Case {
        const char *label;
        LoggingOptions options;
        std::vector<std::string> notices;
        ExistingLogFile result;
    };
    const Case cases[] = {
        {"append to an existing file",
         logging(existing, ExistingLogFile::append),
         {logsTo(existing), existingNotice},
         ExistingLogFile::ask},
        {"overwrite an existing file",
         logging(existing, ExistingLogFile::overwrite),
         {logsTo(existing), existingNotice},
         ExistingLogFile::ask},
        {"already asking", logging(existing, ExistingLogFile::ask), {logsTo(existing)}, ExistingLogFile::ask},
        {"a new file",
         logging(missing, ExistingLogFile::overwrite),
         {logsTo(missing)},
         ExistingLogFile::overwrite},
        {"a name made at opening",
         logging(made, ExistingLogFile::append),
         {logsTo(made), placeholderNotice},
         ExistingLogFile::ask},
    };
    for (const auto &c : cases) {
        for (const auto &[way, reviewed] : {std::pair{"Windows", throughWindows(c.options)},
                                            std::pair{"sessions file", throughSessionsFile(c.options)}}) {
            EXPECT_EQ(reviewed.notices, c.notices) << c.label << " through " << way;
            EXPECT_EQ(reviewed.existingFile, c.result) << c.label << " through " << way;
        }
    }
    // Logging off names nothing and keeps the policy, whatever the path.
    LoggingOptions off = logging(existing, ExistingLogFile::append);
    off.mode = SessionLogMode::none;
    EXPECT_THAT(throughSessionsFile(off).notices, ElementsAre());
    EXPECT_EQ(throughSessionsFile(off).existingFile, ExistingLogFile::append);
    EXPECT_EQ(readFile(existing), "kept\n");
}

TEST(ImportedSessionLogs, ARepairedLogIsNamedOnceAndAskedAboutWhenItExists)
{
    TemporaryFolder folder;
    const std::string chosen = (folder / "chosen.log").string();
    writeFile(chosen, "kept\n");
    const auto text =
        exportOf({session("s", sshTo("s.example", {dword("LogType", 1), str("LogFileName", "C:\\Logs\\s.log"),
                                                   dword("LogFileClash", 1)}))});
    WindowsSessionPathRepair repair;
    repair.logFile = chosen;
    auto import = decodeUtf8(text, {}, {{"s", repair}});
    const auto messages = messagesFor(import, "s");
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Output logging will use the selected Linux path: " + chosen +
                               ". The saved existing-file policy applies when you open the session.");
    EXPECT_EQ(messages[1], existingNotice);
    EXPECT_EQ(import.archive.profiles().at(0).loggingOptions().existingFile, ExistingLogFile::ask);
}
