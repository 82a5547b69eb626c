/*
 * Session import and export without the review sheet: the preview of a sessions file and of a
 * Windows export (the way chosen by the extension in any letter case), the size limit, a FIFO
 * refused at once, one refused session of a file skipped by name, hostile files refused in their
 * own sentences, the two panels answered or cancelled, the merge with its undo and redo and the
 * refusal after later edits, the export with its refusals, and the menus while a preview is pending.
 */
#include "import_fixtures.h"

#include "app/import/serial_device_binding_panel.h"
#include "app/import/windows_path_repair_panel.h"
#include "app/model/undo_registry.h"
#include "app/shell/menu_commands.h"
#include "app/updates/app_updates.h"

#include "kit/base/profile_error.h"
#include "kit/records/profile_store.h"
#include "kit/records/session_archive.h"

#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

using app::AppModel;
using app::SerialDeviceBindingPanel;
using app::WindowsPathRepairPanel;
using app_test::buttonNamed;
using app_test::failureOf;
using app_test::ImportWorld;
using app_test::sshProfile;
using kit::ConnectionProfile;
using kit::SessionImportPolicy;
using kit::WindowsSessionEncoding;
using namespace kit_test;

namespace {

constexpr char notSessionsFile[] = "This is not a valid Kestrune sessions file.";
constexpr char notRegistryExport[] = "This is not a supported Windows Registry export.";
constexpr char editedSinceImport[] =
    "Unable to undo import after other session edits. Your current sessions have been preserved.";

// One SSH session that needs no repair, beside nothing else.
std::string plainExport() { return exportOf({session("web", sshTo("web.example"))}); }

} // namespace

TEST(SessionImportPreviews, SessionsFileAndWindowsExport)
{
    ImportWorld world;
    const ConnectionProfile profile = sshProfile("one", "one.example");
    world.model().setConnectionError("earlier failure");
    world.preview(world.sessionsFile("mine.json", {profile}));
    ASSERT_TRUE(world.model().importPreview());
    const app::SessionImportPreview json = *world.model().importPreview();
    EXPECT_EQ(json.archive.profiles(), std::vector<ConnectionProfile>{profile});
    EXPECT_EQ(json.sourceName, "mine.json");
    EXPECT_TRUE(json.notices.empty());
    EXPECT_EQ(json.skippedCount, 0u);
    EXPECT_EQ(json.sourceDetails, std::nullopt);
    EXPECT_EQ(world.model().connectionError(), std::nullopt);
    EXPECT_TRUE(world.model().connections().empty()) << "nothing is saved before the review";

    // Any preview replaces the one before under a new identity.
    app::Task<> windows = world.model().previewImportSessions(
        world.textFile("export.reg", plainExport()), WindowsSessionEncoding::western, {}, true, true);
    ASSERT_EQ(failureOf(windows), "");
    const app::SessionImportPreview converted = *world.model().importPreview();
    EXPECT_NE(converted.id, json.id);
    EXPECT_EQ(converted.sourceName, "export.reg");
    EXPECT_EQ(converted.sourceDetails, "Windows legacy encoding: Windows 1252 \u2014 Western European");
    ASSERT_EQ(converted.archive.profiles().size(), 1u);
    EXPECT_EQ(converted.archive.profiles()[0].host, "web.example");
}

TEST(SessionImportPreviews, TheExtensionInAnyCaseChoosesTheWay)
{
    ImportWorld world;
    world.preview(world.textFile("capitals.REG", plainExport()));
    ASSERT_TRUE(world.model().importPreview());
    EXPECT_TRUE(world.model().importPreview()->sourceDetails);

    world.model().setImportPreview(std::nullopt);
    app::Task<> misnamed = world.model().previewImportSessions(world.textFile("export.json", plainExport()),
                                                               WindowsSessionEncoding::utf8);
    EXPECT_EQ(failureOf(misnamed), notSessionsFile);
    EXPECT_FALSE(world.model().importPreview());
}

TEST(SessionImportPreviews, TenMegabytesAreReadAndOneByteMoreIsRefused)
{
    ImportWorld world;
    std::string text = kit::SessionArchive({sshProfile("big")}).encoded();
    text.resize(kit::SessionArchive::maximumBytes, ' '); // JSON allows the trailing spaces
    world.preview(world.textFile("limit.json", text));
    EXPECT_TRUE(world.model().importPreview());

    world.model().setImportPreview(std::nullopt);
    app::Task<> over = world.model().previewImportSessions(world.textFile("over.json", text + " "),
                                                           WindowsSessionEncoding::utf8);
    EXPECT_EQ(failureOf(over), "Choose a sessions file smaller than 10 MB.");
    EXPECT_FALSE(world.model().importPreview());
}

TEST(SessionImportPreviews, AFifoIsRefusedAtOnceWithItsKindsSentence)
{
    // Without a writer, a blocking open of either FIFO would hang this test.
    ImportWorld world;
    for (const auto &[name, sentence] :
         {std::pair{"pipe.json", notSessionsFile}, std::pair{"pipe.reg", notRegistryExport}}) {
        ASSERT_EQ(::mkfifo(world.path(name).c_str(), 0600), 0);
        app::Task<> task =
            world.model().previewImportSessions(world.path(name), WindowsSessionEncoding::utf8);
        EXPECT_EQ(failureOf(task), sentence) << name;
    }
    EXPECT_FALSE(world.model().importPreview());
}

TEST(SessionImportPreviews, RefusedWhileTheSavedSessionsCannotBeRead)
{
    app_test::ModelEnvironment env;
    std::filesystem::create_directories(env.connectionsFile().parent_path());
    writeFile(env.connectionsFile(), "{not json");
    auto model = env.makeModel();
    ASSERT_TRUE(model->storageError());
    const auto file = env.root() / "mine.json";
    kit::SessionArchive({sshProfile("one")}).write(file);
    app::Task<> task = model->previewImportSessions(file, WindowsSessionEncoding::utf8);
    EXPECT_EQ(failureOf(task), "Resolve the saved-session file error before importing. Your "
                               "existing file has been preserved.");
    EXPECT_FALSE(model->importPreview());
}

TEST(SessionImportPreviews, OneRefusedSessionOfAFileIsSkippedByNameAndTheOthersReviewed)
{
    ImportWorld world;
    kit::Json list = kit::Json::array();
    for (const auto &profile : {sshProfile("one"), sshProfile("odd"), sshProfile("two")})
        list.push_back(profile.toJson());
    list[1]["logging"] = kit::LoggingOptions{kit::SessionLogMode::raw, "odd.log"}.toJson();
    const kit::Json document{
        {"format", kit::SessionArchive::formatIdentifier}, {"version", 42}, {"profiles", list}};
    world.preview(world.textFile("mixed.json", document.dump()));
    ASSERT_TRUE(world.model().importPreview());
    const app::SessionImportPreview preview = *world.model().importPreview();
    ASSERT_EQ(preview.archive.profiles().size(), 2u);
    EXPECT_EQ(preview.archive.profiles()[1].name, "two");
    EXPECT_EQ(preview.skippedCount, 1u);
    ASSERT_EQ(preview.notices.size(), 1u);
    EXPECT_EQ(preview.notices[0].session, "odd");
    EXPECT_EQ(preview.notices[0].message,
              "Session skipped: Choose an absolute log file path, without control "
              "characters, shorter than 4096 bytes.");
}

TEST(SessionImportPreviews, AHostileFileIsRefusedInTheFilesOwnSentence)
{
    ImportWorld world;
    const std::string hostile[] = {
        std::string(kit::SessionArchive::maximumBytes, '['),
        R"({"format": "com.dravenloe.tidewell.sessions", "version": 1e400, "profiles": []})",
    };
    for (const auto &text : hostile) {
        app::Task<> task = world.model().previewImportSessions(world.textFile("hostile.json", text),
                                                               WindowsSessionEncoding::utf8);
        EXPECT_EQ(failureOf(task), notSessionsFile) << text.substr(0, 80);
        EXPECT_FALSE(world.model().importPreview());
    }
}

TEST(SessionImportPreviews, AHostileSavedSessionsFileIsReportedInItsOwnSentenceAndKept)
{
    const std::pair<std::string, std::string> hostile[] = {
        {R"({"version": 1e400, "connections": []})",
         "The connection file is not valid JSON at line 1, column 17."},
        {std::string(kit::ProfileStore::maximumFileBytes, '['), "The connection file is not valid JSON."},
    };
    for (const auto &[text, sentence] : hostile) {
        app_test::ModelEnvironment env;
        std::filesystem::create_directories(env.connectionsFile().parent_path());
        writeFile(env.connectionsFile(), text);
        auto model = env.makeModel();
        EXPECT_EQ(model->storageError(),
                  "Unable to read saved connections. Your file has been preserved. " + sentence);
        EXPECT_EQ(readFile(env.connectionsFile()), text);
    }
}

// A serial session on COM3 with an active Windows log, and an SSH session with a Windows key.
std::string exportNeedingBoth()
{
    return exportOf({
        session("line", {str("Protocol", "serial"), str("SerialLine", "COM3"), dword("LogType", 1),
                         str("LogFileName", "C:\\Logs\\line.log")}),
        session("web", sshTo("web.example", {str("PublicKeyFile", "C:\\Keys\\web.key")})),
    });
}

TEST(SessionImportPanels, TheBindingAndTheRepairsFeedTheConversion)
{
    ImportWorld world;
    app::Task<> task = world.model().previewImportSessions(world.textFile("both.reg", exportNeedingBoth()),
                                                           WindowsSessionEncoding::utf8);
    auto *binding = world.panel<SerialDeviceBindingPanel>();
    ASSERT_TRUE(binding);
    ASSERT_EQ(binding->requests().size(), 1u);
    EXPECT_EQ(binding->requests()[0].sourceDevice, "COM3");
    binding->fields()[0]->setText("/dev/ttyUSB0");
    buttonNamed(*binding, "Review Mapped Sessions")->click();

    // The bound serial session's log now needs a path too, beside the key.
    auto *repair = world.panel<WindowsPathRepairPanel>();
    ASSERT_TRUE(repair);
    ASSERT_EQ(repair->rows().size(), 2u);
    EXPECT_EQ(repair->rows()[0].session, "line");
    EXPECT_EQ(repair->rows()[1].session, "web");
    repair->rows()[0].field->setText("/var/log/line.log");
    repair->rows()[1].field->setText("/home/me/.ssh/web");
    buttonNamed(*repair, "Review Sessions")->click();

    ASSERT_EQ(failureOf(task), "");
    ASSERT_TRUE(world.model().importPreview());
    std::map<std::string, ConnectionProfile> byName;
    for (const auto &profile : world.model().importPreview()->archive.profiles())
        byName.emplace(profile.name, profile);
    ASSERT_EQ(byName.count("line"), 1u);
    ASSERT_EQ(byName.count("web"), 1u);
    EXPECT_EQ(byName.at("line").host, "/dev/ttyUSB0");
    EXPECT_EQ(byName.at("line").loggingOptions().path, "/var/log/line.log");
    EXPECT_EQ(byName.at("web").privateKeyPath, "/home/me/.ssh/web");
}

TEST(SessionImportPanels, CancellingEitherPanelLeavesNoPreviewAndNoMessage)
{
    for (const bool atBinding : {true, false}) {
        ImportWorld world;
        app::Task<> task = world.model().previewImportSessions(
            world.textFile("both.reg", exportNeedingBoth()), WindowsSessionEncoding::utf8);
        auto *binding = world.panel<SerialDeviceBindingPanel>();
        ASSERT_TRUE(binding);
        if (atBinding) {
            binding->reject(); // Escape
        } else {
            buttonNamed(*binding, "Skip Serial Sessions")->click();
            auto *repair = world.panel<WindowsPathRepairPanel>();
            ASSERT_TRUE(repair);
            EXPECT_EQ(repair->rows().size(), 1u) << "a skipped serial session needs no repair";
            buttonNamed(*repair, "Cancel Import")->click();
        }
        EXPECT_EQ(failureOf(task), "");
        EXPECT_FALSE(world.model().importPreview()) << atBinding;
        EXPECT_EQ(world.model().connectionError(), std::nullopt) << atBinding;
    }
}

TEST(SessionImportPanels, APanelThatGoesAwayCancelsTheImport)
{
    ImportWorld world;
    app::Task<> task = world.model().previewImportSessions(world.textFile("both.reg", exportNeedingBoth()),
                                                           WindowsSessionEncoding::utf8);
    delete world.panel<SerialDeviceBindingPanel>();
    EXPECT_EQ(failureOf(task), "");
    EXPECT_FALSE(world.model().importPreview());
}

class SessionImportApplying : public ::testing::Test {
protected:
    const ConnectionProfile saved = sshProfile("saved", "saved.example");
    const ConnectionProfile fresh = sshProfile("fresh", "fresh.example");
    ImportWorld world{{saved}};
    app::UndoRegistry undo;
};

TEST_F(SessionImportApplying, APolicyThatChangesNothingSavesTheListAndLeavesNoUndoStep)
{
    const std::vector<ConnectionProfile> before = world.model().connections();
    world.preview(world.sessionsFile("same.json", before));
    world.model().importSessions(world.model().importPreview()->archive, SessionImportPolicy::keepExisting,
                                 &undo);
    EXPECT_EQ(world.model().connections(), before);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(world.model().importPreview());
}

TEST_F(SessionImportApplying, UndoRedoAndUndoAfterAnotherEdit)
{
    const std::vector<ConnectionProfile> before = world.model().connections();
    world.preview(world.sessionsFile("fresh.json", {fresh}));
    world.model().setConnectionError("earlier failure");
    world.model().importSessions(world.model().importPreview()->archive, SessionImportPolicy::keepExisting,
                                 &undo);
    const std::vector<ConnectionProfile> imported = world.model().connections();
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[1].name, "fresh");
    EXPECT_FALSE(world.model().importPreview());
    EXPECT_EQ(world.model().connectionError(), std::nullopt);
    EXPECT_EQ(undo.undoActionName(), "Import Sessions");
    const auto fileNames = [&] {
        std::vector<std::string> names;
        for (const auto &p : kit::ProfileStore(world.model().connectionsFile()).load())
            names.push_back(p.name);
        return names;
    };

    undo.undo();
    EXPECT_EQ(world.model().connections(), before);
    EXPECT_EQ(fileNames(), std::vector<std::string>{"saved"});
    EXPECT_EQ(undo.redoActionName(), "Import Sessions");
    undo.redo();
    EXPECT_EQ(world.model().connections(), imported);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"saved", "fresh"}));
    ASSERT_TRUE(undo.canUndo());

    world.model().save(sshProfile("later", "later.example"));
    const std::vector<ConnectionProfile> edited = world.model().connections();
    undo.undo();
    EXPECT_EQ(world.model().connections(), edited);
    EXPECT_EQ(world.model().connectionError(), editedSinceImport);
    EXPECT_FALSE(undo.canRedo()) << "a refused undo offers no redo";
}

TEST_F(SessionImportApplying, AFailedMergeChangesNothing)
{
    std::vector<ConnectionProfile> many;
    for (int i = 0; i < 10'000; ++i)
        many.push_back(sshProfile("n" + std::to_string(i)));
    world.preview(world.sessionsFile("one.json", {fresh}));
    try {
        world.model().importSessions(kit::SessionArchive(many), SessionImportPolicy::keepExisting, &undo);
        FAIL() << "10,001 sessions were saved";
    } catch (const kit::ProfileError &error) {
        EXPECT_EQ(error.message(),
                  "Import would exceed the 10,000-session limit. Export or remove sessions first.");
    }
    EXPECT_EQ(world.model().connections().size(), 1u);
    EXPECT_TRUE(world.model().importPreview()) << "the review stays open";
    EXPECT_FALSE(undo.canUndo());
}

TEST(SessionExport, WritesExactlyTheSavedListPrivately)
{
    ConnectionProfile defaults = sshProfile("", "");
    defaults.id = AppModel::defaultSettingsID;
    ImportWorld world{{sshProfile("a", "a.example"), defaults, sshProfile("b", "b.example")}};
    const auto file = world.path("out.json");
    world.model().setConnectionError("earlier failure");
    world.model().sessionImports().exportSessions(file);
    EXPECT_EQ(world.model().connectionError(), std::nullopt);
    EXPECT_EQ(kit::SessionArchive::decode(readFile(file)).profiles(), world.model().connections());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(SessionExport, RefusalsWriteNothing)
{
    ImportWorld empty;
    empty.model().sessionImports().exportSessions(empty.path("none.json"));
    EXPECT_EQ(empty.model().connectionError(), "Choose between 1 and 10,000 saved sessions.");
    EXPECT_FALSE(std::filesystem::exists(empty.path("none.json")));

    // A blank-named imported session is saved under its host's display name; a session saved
    // later under that name makes the list one that no sessions file may hold.
    ImportWorld world;
    world.preview(world.sessionsFile("blank.json", {sshProfile("", "web")}));
    app::UndoRegistry undo;
    world.model().importSessions(world.model().importPreview()->archive, SessionImportPolicy::keepExisting,
                                 &undo);
    world.model().save(sshProfile("web", "other.example"));
    ASSERT_EQ(world.model().connections().size(), 2u);
    world.model().sessionImports().exportSessions(world.path("twice.json"));
    EXPECT_EQ(world.model().connectionError(), "The sessions file contains duplicate identities or names.");
    EXPECT_FALSE(std::filesystem::exists(world.path("twice.json")));
}

TEST(SessionImportMenus, ImportAndExportWaitWhileAPreviewIsPending)
{
    ImportWorld world{{sshProfile("saved")}};
    QSettings settings(QString::fromStdString(world.path("updates.ini").string()), QSettings::IniFormat);
    const app::AppUpdates updates(QVariant(), QProcessEnvironment::systemEnvironment(), settings);
    const auto enabled = [&](app::MenuCommand command) {
        return app::isEnabled(command, app::menuState(world.model(), updates));
    };
    EXPECT_TRUE(enabled(app::MenuCommand::importSessions));
    EXPECT_TRUE(enabled(app::MenuCommand::exportSessions));
    world.preview(world.sessionsFile("one.json", {sshProfile("one")}));
    EXPECT_FALSE(enabled(app::MenuCommand::importSessions));
    EXPECT_FALSE(enabled(app::MenuCommand::exportSessions));
    EXPECT_FALSE(world.model().sessionImports().canStart());
}
