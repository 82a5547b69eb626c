/*
 * AppModel start-up: the two preferences read from the user defaults, the storage locations with
 * and without APP_STORE, loading the saved sessions and the storage error that leaves the file
 * alone, the Default Settings profile, and the change signals of the published state.
 */
#include "../model/model_environment.h"

#include "app/session/named_clipboards.h"
#include "app/model/user_preferences.h"

#include <QSettings>

#include <gtest/gtest.h>

using app::AppModel;
using app_test::ModelEnvironment;
using kit_test::readFile;
using kit_test::writeFile;

namespace {

constexpr char unreadablePrefix[] = "Unable to read saved connections. Your file has been preserved. ";

struct DefaultsCase {
    const char *stored; // a line of the settings file, or "" for none
    double fontSize;
    bool optionAsMeta;
};

const DefaultsCase defaultsCases[] = {
    {"", 14, true},
    {"terminalFontSize=10", 10, true},
    {"terminalFontSize=28", 28, true},
    {"terminalFontSize=12.5", 12.5, true},
    {"terminalFontSize=9.5", 14, true},
    {"terminalFontSize=28.5", 14, true},
    {"terminalFontSize=0", 14, true},
    {"terminalFontSize=-12", 14, true},
    {"terminalFontSize=large", 14, true},
    {"terminalFontSize=nan", 14, true},
    {"optionAsMeta=false", 14, false},
    {"optionAsMeta=true", 14, true},
    {"optionAsMeta=0", 14, true},
    {"optionAsMeta=no", 14, true},
    {"optionAsMeta=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0)", 14, true}, // a stored integer 0
};

TEST(AppModelStartUp, PreferencesFromTheUserDefaults)
{
    for (const auto &c : defaultsCases) {
        ModelEnvironment env(ModelEnvironment::Store::user);
        env.writeDefaults(c.stored);
        auto model = env.makeModel();
        EXPECT_EQ(model->fontSize(), c.fontSize) << c.stored;
        EXPECT_EQ(model->optionAsMeta(), c.optionAsMeta) << c.stored;
        EXPECT_FALSE(model->isTest());
    }
}

TEST(AppModelStartUp, SettersStoreThePreferencesAndANewModelReadsThem)
{
    ModelEnvironment env(ModelEnvironment::Store::user);
    {
        auto model = env.makeModel();
        model->setFontSize(18);
        model->setOptionAsMeta(false);
    }
    auto again = env.makeModel();
    EXPECT_EQ(again->fontSize(), 18);
    EXPECT_FALSE(again->optionAsMeta());
    // An out-of-range size is stored as given; only start-up replaces it.
    again->setFontSize(40);
    EXPECT_EQ(again->fontSize(), 40);
    EXPECT_EQ(env.makeModel()->fontSize(), 14);
}

TEST(AppModelStartUp, VerificationRunIgnoresAndNeverWritesTheUserDefaults)
{
    ModelEnvironment env(ModelEnvironment::Store::appStore);
    env.writeDefaults("terminalFontSize=20\noptionAsMeta=false");
    const std::string before = readFile(env.defaultsFile());
    auto model = env.makeModel();
    EXPECT_TRUE(model->isTest());
    EXPECT_EQ(model->fontSize(), 14);
    EXPECT_TRUE(model->optionAsMeta());
    model->setFontSize(22);
    model->setOptionAsMeta(false);
    EXPECT_EQ(model->fontSize(), 22);
    EXPECT_EQ(readFile(env.defaultsFile()), before);
}

TEST(AppModelStartUp, StorageLocations)
{
    {
        ModelEnvironment env(ModelEnvironment::Store::user);
        auto model = env.makeModel();
        EXPECT_EQ(model->connectionsFile(), env.root() / "data/kestrune/connections.json");
        EXPECT_EQ(model->dataFolder(), env.root() / "data/kestrune");
        EXPECT_EQ(model->storageDirectory(), env.root() / "data/kestrune/Morva");
    }
    {
        ModelEnvironment env(ModelEnvironment::Store::appStore);
        auto model = env.makeModel();
        EXPECT_EQ(model->connectionsFile(), env.root() / "run/connections.json");
        EXPECT_EQ(model->storageDirectory(), env.root() / "run/Morva");
        // Neither folder is made at start-up.
        EXPECT_FALSE(std::filesystem::exists(env.root() / "run"));
        EXPECT_FALSE(std::filesystem::exists(env.root() / "data"));
    }
}

TEST(AppModelStartUp, RelativeAppStoreIsAStorageErrorAndNothingIsWritten)
{
    for (const char *value : {"", "connections.json", "run/connections.json"}) {
        ModelEnvironment env(ModelEnvironment::Store::appStore);
        env.setAppStore(value);
        auto model = env.makeModel();
        EXPECT_TRUE(model->isTest()) << value;
        EXPECT_EQ(model->storageError(),
                  std::string(unreadablePrefix) +
                      "APP_STORE must name the saved-sessions file by an absolute path.")
            << value;
        EXPECT_TRUE(model->connections().empty());
        model->setSavedName("work");
        model->saveDraft();
        EXPECT_EQ(model->connectionError(), "Resolve the connection-file error before saving. Your "
                                            "existing file has been preserved.");
    }
}

TEST(AppModelStartUp, NoSessionsFileGivesAnEmptyListAndTheFreshDraft)
{
    ModelEnvironment env;
    auto model = env.makeModel();
    EXPECT_TRUE(model->connections().empty());
    EXPECT_EQ(model->storageError(), std::nullopt);
    const auto &draft = model->draft();
    EXPECT_EQ(draft.kind, kit::ConnectionKind::ssh);
    EXPECT_EQ(draft.name, "");
    EXPECT_EQ(draft.host, "");
    EXPECT_EQ(draft.port, 22);
    EXPECT_EQ(draft.baud, 9600);
    EXPECT_NE(draft.id, AppModel::defaultSettingsID);
    EXPECT_NE(draft.id, kit::Uuid());
    EXPECT_EQ(model->category(), "Session");
    EXPECT_EQ(model->savedName(), "");
    EXPECT_EQ(model->selection(), std::nullopt);
    EXPECT_EQ(model->configurationFocusRequest(), 0);
    EXPECT_FALSE(model->isReconfiguring());
    EXPECT_EQ(AppModel::defaultSettingsID.text(), "00000000-0000-0000-0000-000000000001");
}

TEST(AppModelStartUp, SavedDefaultSettingsSeedTheDraft)
{
    ModelEnvironment env;
    auto defaults = app_test::sshProfile("Default Settings", "defaults.example");
    defaults.id = AppModel::defaultSettingsID;
    defaults.port = 2222;
    auto second = app_test::sshProfile("Default Settings", "second.example");
    second.id = AppModel::defaultSettingsID;
    app_test::writeSessions(env.connectionsFile(), {app_test::sshProfile("a"), defaults, second});

    auto model = env.makeModel();
    // The second entry with the reserved id is left out, by name, and the file keeps it.
    ASSERT_EQ(model->connections().size(), 2u);
    EXPECT_EQ(model->connectionError(),
              unreadablePrefix + std::string("The saved session \u201cDefault Settings\u201d "
                                             "was not loaded: An earlier session of this "
                                             "file has the same id."));
    const auto &draft = model->draft();
    EXPECT_EQ(draft.host, "defaults.example"); // the first reserved entry in file order
    EXPECT_EQ(draft.port, 2222);
    EXPECT_EQ(draft.name, "");
    EXPECT_NE(draft.id, AppModel::defaultSettingsID);

    auto first = model->defaultSettings();
    auto next = model->defaultSettings();
    EXPECT_NE(first.id, next.id);
    EXPECT_NE(first.id, draft.id);
    first.id = next.id;
    EXPECT_EQ(first, next);
}

TEST(AppModelStartUp, UnreadableSessionsFileIsReportedAndLeftByteForByte)
{
    const std::pair<const char *, std::string> files[] = {
        {R"({"version": 43, "connections": [{"kind": "Pigeon"}]})",
         "This connection file was created by a newer version of Kestrune."},
        {"{not json", "The connection file is not valid JSON at line 1, column 3."},
        {R"({"version": -1, "connections": []})",
         "This connection file is not a Kestrune sessions file of a known version."},
        {R"({"version": 42})", ""},
    };
    for (const auto &[text, description] : files) {
        ModelEnvironment env;
        std::filesystem::create_directories(env.connectionsFile().parent_path());
        writeFile(env.connectionsFile(), text);
        auto model = env.makeModel();
        ASSERT_TRUE(model->storageError()) << text;
        EXPECT_TRUE(model->storageError()->starts_with(unreadablePrefix)) << *model->storageError();
        if (!description.empty()) {
            EXPECT_EQ(*model->storageError(), unreadablePrefix + description);
        }
        EXPECT_TRUE(model->connections().empty());
        EXPECT_EQ(model->draft().host, "");

        // Save, Delete and Import are refused and the file keeps every byte.
        model->setSavedName("work");
        model->updateDraft([](auto &d) { d.host = "h.example"; });
        model->saveDraft();
        EXPECT_EQ(model->connectionError(), "Resolve the connection-file error before saving. Your "
                                            "existing file has been preserved.");
        model->remove(app_test::sshProfile("x"), nullptr);
        EXPECT_THROW(model->persistConnections({app_test::sshProfile("y")}), kit::ProfileError);
        EXPECT_EQ(readFile(env.connectionsFile()), text);
        EXPECT_EQ(kit_test::namesIn(env.connectionsFile().parent_path()),
                  std::vector<std::string>{"connections.json"});
    }
}

// Sessions outside the stored bounds are left out by name; the others load and can be saved,
// and until then the file keeps every byte.
TEST(AppModelStartUp, RefusedSessionsAreNamedAndTheOthersLoad)
{
    ModelEnvironment env;
    auto negative = app_test::sshProfile("negative");
    negative.port = -5;
    auto control = app_test::sshProfile("control", "bad\x1b.example");
    app_test::writeSessions(env.connectionsFile(), {app_test::sshProfile("a"), negative, control});
    const std::string text = readFile(env.connectionsFile());

    auto model = env.makeModel();
    EXPECT_FALSE(model->storageError());
    ASSERT_EQ(model->connections().size(), 1u);
    EXPECT_EQ(model->connections()[0].name, "a");
    EXPECT_EQ(model->connectionError(),
              unreadablePrefix + std::string("The saved session \u201cnegative\u201d was "
                                             "not loaded: Choose a port from 1 to 65535. 1 "
                                             "more saved session was not loaded."));
    EXPECT_EQ(readFile(env.connectionsFile()), text);

    model->setSavedName("b");
    model->updateDraft([](auto &d) { d.host = "b.example"; });
    model->saveDraft();
    EXPECT_EQ(env.makeModel()->connections().size(), 2u);
}

TEST(AppModelStartUp, ReadErrorsAreDescribedAfterThePrefix)
{
    ModelEnvironment env;
    std::filesystem::create_directories(env.connectionsFile()); // a folder where the file belongs
    auto model = env.makeModel();
    ASSERT_TRUE(model->storageError());
    EXPECT_EQ(*model->storageError(),
              unreadablePrefix + ("Cannot read " + env.connectionsFile().string() + ": Is a directory"));
}

TEST(AppModelState, EveryAssignmentAnnouncesItselfBeforeAndAfter)
{
    ModelEnvironment env;
    auto model = env.makeModel();
    std::vector<std::string> seen;
    QObject::connect(model.get(), &AppModel::objectWillChange,
                     [&] { seen.push_back("will change, savedName=" + model->savedName()); });
    QObject::connect(&model->configuration(), &app::ConfigurationState::savedNameChanged,
                     [&] { seen.push_back("changed, savedName=" + model->savedName()); });
    model->setSavedName("a");
    model->setSavedName("a"); // equal values announce too
    EXPECT_EQ(seen, (std::vector<std::string>{"will change, savedName=", "changed, savedName=a",
                                              "will change, savedName=a", "changed, savedName=a"}));

    int focusSignals = 0;
    QObject::connect(&model->configuration(), &app::ConfigurationState::configurationFocusRequestChanged,
                     [&] { ++focusSignals; });
    model->requestConfigurationFocus();
    model->requestConfigurationFocus();
    EXPECT_EQ(model->configurationFocusRequest(), 2);
    EXPECT_EQ(focusSignals, 2);
}

TEST(AppModelState, TheSessionIsHeldWeakly)
{
    ModelEnvironment env;
    auto model = env.makeModel();
    EXPECT_EQ(model->session(), nullptr);
    auto session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
    model->setSession(session.get());
    EXPECT_EQ(model->session(), session.get());
    session.reset();
    EXPECT_EQ(model->session(), nullptr);
}

TEST(AppModelState, UpdateDraftIsOneAssignment)
{
    ModelEnvironment env;
    auto model = env.makeModel();
    int draftSignals = 0;
    QObject::connect(&model->configuration(), &app::ConfigurationState::draftChanged,
                     [&] { ++draftSignals; });
    model->updateDraft([](kit::ConnectionProfile &d) {
        d.host = "h.example";
        d.username = "me";
    });
    EXPECT_EQ(draftSignals, 1);
    EXPECT_EQ(model->draft().host, "h.example");
    EXPECT_EQ(model->draft().username, "me");
}

TEST(NamedClipboards, OneBankForTheProcess)
{
    app::NamedClipboards::shared().bank.write("text", "clip");
    EXPECT_EQ(app::NamedClipboards::shared().bank.read("clip"), "text");
    EXPECT_EQ(&app::NamedClipboards::shared(), &app::NamedClipboards::shared());
}

} // namespace
