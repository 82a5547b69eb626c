/*
 * AppModel's saved sessions: Load and the Saved Sessions name, Save by name (the id rules, the
 * reserved Default Settings entry, trimming), the natural order of the list, Delete with undo,
 * the whole-list replacement of an import, and write failures that leave state and file alone.
 */
#include "../model/model_environment.h"

#include "app/model/undo_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using app::AppModel;
using app_test::ModelEnvironment;
using app_test::sshProfile;
using kit::ConnectionProfile;
using kit_test::readFile;

namespace {

class SavedSessions : public ::testing::Test {
protected:
    void start(const std::vector<ConnectionProfile> &saved)
    {
        app_test::writeSessions(env.connectionsFile(), saved);
        model = env.makeModel();
    }

    std::vector<std::string> namesOf(const std::vector<ConnectionProfile> &profiles) const
    {
        std::vector<std::string> names;
        for (const auto &p : profiles)
            names.push_back(p.name);
        return names;
    }
    std::vector<std::string> savedNames() const { return namesOf(model->connections()); }
    // What a fresh read of the file holds.
    std::vector<std::string> fileNames() const
    {
        return namesOf(kit::ProfileStore(env.connectionsFile()).load());
    }

    // A profile saved under `name` through the Save action, from a draft with this host.
    void saveAs(const std::string &name, const std::string &host = "host.example")
    {
        model->updateDraft([&](auto &d) { d.host = host; });
        model->setSavedName(name);
        model->saveDraft();
    }

    ModelEnvironment env;
    std::unique_ptr<AppModel> model;
};

TEST_F(SavedSessions, LoadingDefaultSettingsWithoutASavedEntry)
{
    start({sshProfile("a")});
    model->setConnectionError("old");
    model->setSelection(AppModel::defaultSettingsID);
    model->loadSelected();
    EXPECT_EQ(model->savedName(), "Default Settings");
    EXPECT_EQ(model->draft().host, "");
    EXPECT_EQ(model->draft().name, "");
    EXPECT_NE(model->draft().id, AppModel::defaultSettingsID);
    EXPECT_EQ(model->connectionError(), std::nullopt);
}

TEST_F(SavedSessions, LoadingASessionTakesItUnchangedAndShowsItsDisplayName)
{
    auto blank = sshProfile(" \t", "blank.example");
    auto work = sshProfile("work", "work.example");
    start({blank, work});
    model->setSelection(work.id);
    model->loadSelected();
    EXPECT_EQ(model->draft(), work);
    EXPECT_EQ(model->savedName(), "work");

    model->setSelection(blank.id);
    model->loadSelected();
    EXPECT_EQ(model->draft(), blank);
    EXPECT_EQ(model->savedName(), "blank.example");

    // A selection that names nothing leaves both alone but still clears the error.
    model->setConnectionError("old");
    model->setSelection(kit::Uuid::random());
    model->loadSelected();
    EXPECT_EQ(model->draft(), blank);
    EXPECT_EQ(model->connectionError(), std::nullopt);
}

TEST_F(SavedSessions, SelectingShowsTheNameWithoutLoading)
{
    auto work = sshProfile("work");
    start({work});
    const auto draft = model->draft();
    model->setConnectionError("kept");
    model->setSelection(work.id);
    model->selectSavedName(work.id);
    EXPECT_EQ(model->savedName(), "work");
    model->setSelection(AppModel::defaultSettingsID);
    model->selectSavedName(AppModel::defaultSettingsID);
    EXPECT_EQ(model->savedName(), "Default Settings");
    model->setSelection(std::nullopt);
    model->selectSavedName(std::nullopt);
    EXPECT_EQ(model->savedName(), "Default Settings"); // clearing keeps the text
    EXPECT_EQ(model->draft(), draft);
    EXPECT_EQ(model->connectionError(), "kept");
}

TEST_F(SavedSessions, SaveNeedsANameAndTrimsIt)
{
    start({});
    for (const char *blank : {"", "  ", "\t\n"}) {
        saveAs(blank);
        EXPECT_EQ(model->connectionError(), "Enter a name in Saved Sessions before saving.");
    }
    EXPECT_TRUE(fileNames().empty());

    saveAs("  work \n");
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_EQ(fileNames(), std::vector<std::string>{"work"});
    EXPECT_EQ(model->savedName(), "  work \n"); // the field keeps what was typed
    EXPECT_EQ(model->draft().name, "work");
    EXPECT_EQ(model->draft().id, model->connections()[0].id);
    EXPECT_EQ(model->selection(), model->connections()[0].id);
}

TEST_F(SavedSessions, SaveUnderAnExistingNameReplacesThatSessionInPlace)
{
    auto a = sshProfile("a", "a.example");
    auto b = sshProfile("b", "b.example");
    auto c = sshProfile("c", "c.example");
    start({a, b, c});
    // The draft comes from a; saved under b's name it overwrites b and leaves a alone.
    model->setSelection(a.id);
    model->loadSelected();
    saveAs("b", "new.example");
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(model->connections()[1].id, b.id);
    EXPECT_EQ(model->connections()[1].host, "new.example");
    EXPECT_EQ(model->connections()[0], a);
    EXPECT_EQ(model->selection(), b.id);
    EXPECT_EQ(model->draft().id, b.id);

    // A new name makes a new session even though the draft carries b's id now.
    saveAs("d");
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_NE(model->connections()[3].id, b.id);
    EXPECT_EQ(fileNames(), savedNames());
}

TEST_F(SavedSessions, OnlyTheExactNameDefaultSettingsWritesTheReservedEntry)
{
    start({});
    saveAs("default settings", "");
    EXPECT_EQ(model->connectionError(), "Enter a host name or device path.");
    saveAs("default settings", "h.example");
    ASSERT_EQ(model->connections().size(), 1u);
    EXPECT_NE(model->connections()[0].id, AppModel::defaultSettingsID);

    saveAs("Default Settings", ""); // the reserved entry may have no host
    EXPECT_EQ(model->connectionError(), std::nullopt);
    ASSERT_EQ(model->connections().size(), 2u);
    EXPECT_EQ(model->connections()[1].id, AppModel::defaultSettingsID);
    EXPECT_EQ(model->selection(), AppModel::defaultSettingsID);
    EXPECT_EQ(model->namedConnections().size(), 1u);
}

TEST_F(SavedSessions, InvalidDraftIsNotSavedAndKeepsTheDraft)
{
    start({sshProfile("a")});
    model->updateDraft([](auto &d) { d.port = 70000; });
    const auto draft = model->draft();
    const auto before = readFile(env.connectionsFile());
    saveAs("b");
    EXPECT_EQ(model->connectionError(), "Choose a port from 1 to 65535.");
    EXPECT_EQ(model->draft().name, draft.name);
    EXPECT_EQ(model->draft().id, draft.id);
    EXPECT_EQ(readFile(env.connectionsFile()), before);
    EXPECT_EQ(model->selection(), std::nullopt);
}

TEST_F(SavedSessions, SaveStoresTheValidatedProfile)
{
    start({});
    auto p = sshProfile("  spaced  ", "  h.example ");
    model->save(p);
    ASSERT_EQ(model->connections().size(), 1u);
    EXPECT_EQ(model->connections()[0].name, "spaced");
    EXPECT_EQ(model->connections()[0].host, "h.example");
    EXPECT_EQ(model->connections()[0].id, p.id);
}

TEST_F(SavedSessions, NamedConnectionsInNaturalOrder)
{
    auto defaults = sshProfile("Default Settings");
    defaults.id = AppModel::defaultSettingsID;
    auto twin1 = sshProfile("twin", "first.example");
    auto twin2 = sshProfile("Twin", "second.example");
    start({sshProfile("server10"), sshProfile("Bravo"), defaults, twin1, sshProfile("server9"),
           sshProfile("alpha"), sshProfile("", "charlie.example"), twin2});
    auto named = model->namedConnections();
    std::vector<std::string> shown;
    for (const auto &p : named)
        shown.push_back(p.displayName());
    EXPECT_EQ(shown, (std::vector<std::string>{"alpha", "Bravo", "charlie.example", "server9", "server10",
                                               "twin", "Twin"}));
    EXPECT_EQ(named[5].host, "first.example"); // equal names keep their file order
}

TEST_F(SavedSessions, DeleteAndUndo)
{
    auto a = sshProfile("a");
    auto b = sshProfile("b");
    auto c = sshProfile("c");
    start({a, b, c});
    app::UndoRegistry undo;
    model->setSelection(a.id);
    model->setSavedName("a");
    model->deleteSelected(&undo);
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(fileNames(), savedNames());
    EXPECT_EQ(model->selection(), std::nullopt);
    EXPECT_EQ(model->savedName(), "");
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), "Delete Connection");

    const auto draft = model->draft();
    undo.undo();
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"b", "c", "a"})); // back at the end
    EXPECT_EQ(model->connections()[2].id, a.id);
    EXPECT_EQ(model->selection(), a.id);
    EXPECT_EQ(model->savedName(), "");
    EXPECT_EQ(model->draft(), draft);
    EXPECT_EQ(fileNames(), savedNames());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(SavedSessions, DeleteWithDefaultSettingsOrNothingSelectedChangesNothing)
{
    auto defaults = sshProfile("Default Settings");
    defaults.id = AppModel::defaultSettingsID;
    start({defaults, sshProfile("a")});
    app::UndoRegistry undo;
    model->setSavedName("Default Settings");
    model->setSelection(AppModel::defaultSettingsID);
    model->deleteSelected(&undo);
    model->setSelection(std::nullopt);
    model->deleteSelected(&undo);
    EXPECT_EQ(model->connections().size(), 2u);
    EXPECT_EQ(model->savedName(), "Default Settings");
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(SavedSessions, RemoveTakesEveryCopyOfTheIdAndKeepsOtherSelections)
{
    auto a = sshProfile("a");
    auto copy = sshProfile("a copy");
    copy.id = a.id;
    auto b = sshProfile("b");
    start({a, b, copy});
    model->setSelection(b.id);
    model->remove(a, nullptr);
    EXPECT_EQ(savedNames(), std::vector<std::string>{"b"});
    EXPECT_EQ(model->selection(), b.id);
}

TEST_F(SavedSessions, UndoThatCannotSaveReportsWhy)
{
    auto a = sshProfile("a");
    start({a});
    app::UndoRegistry undo;
    model->setSelection(a.id);
    model->deleteSelected(&undo);
    {
        kit_test::FileSizeLimit tooSmall(16);
        undo.undo();
    }
    ASSERT_TRUE(model->connectionError());
    EXPECT_TRUE(model->connections().empty());
    EXPECT_TRUE(fileNames().empty());
}

TEST_F(SavedSessions, WriteFailuresLeaveTheListTheSelectionAndTheFile)
{
    auto a = sshProfile("a");
    start({a});
    const auto before = readFile(env.connectionsFile());
    app::UndoRegistry undo;
    model->setSelection(a.id);
    std::optional<kit_test::FileSizeLimit> tooSmall(std::in_place, 16);

    model->deleteSelected(&undo);
    EXPECT_TRUE(model->connectionError());
    EXPECT_EQ(savedNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(model->selection(), a.id);
    EXPECT_EQ(model->savedName(), "");
    EXPECT_FALSE(undo.canUndo()); // nothing to undo after a failed delete

    model->setConnectionError(std::nullopt);
    const auto draft = model->draft();
    saveAs("b");
    EXPECT_TRUE(model->connectionError());
    EXPECT_EQ(savedNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(model->draft().id, draft.id);
    EXPECT_THROW(model->persistConnections({}), std::exception);
    EXPECT_EQ(savedNames(), std::vector<std::string>{"a"});

    tooSmall.reset();
    EXPECT_EQ(readFile(env.connectionsFile()), before);
    EXPECT_EQ(kit_test::namesIn(env.connectionsFile().parent_path()),
              std::vector<std::string>{"connections.json"});
}

TEST_F(SavedSessions, PersistConnectionsReplacesTheListAsGiven)
{
    auto a = sshProfile("a");
    auto b = sshProfile("b");
    start({a, b});
    model->setSelection(b.id);
    auto spaced = sshProfile(" spaced ", " s.example ");
    model->persistConnections({b, spaced});
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"b", " spaced "})); // not the trimmed copies
    EXPECT_EQ(fileNames(), savedNames());
    EXPECT_EQ(model->selection(), b.id);

    model->persistConnections({spaced});
    EXPECT_EQ(model->selection(), std::nullopt);

    auto invalid = sshProfile("bad", "");
    const auto before = readFile(env.connectionsFile());
    try {
        model->persistConnections({a, invalid});
        ADD_FAILURE() << "an invalid profile was written";
    } catch (const kit::ProfileError &e) {
        EXPECT_EQ(e.message(), "Enter a host name or device path.");
    }
    EXPECT_EQ(readFile(env.connectionsFile()), before);
    EXPECT_EQ(savedNames(), std::vector<std::string>{" spaced "});

    // Default Settings may be without a host here too.
    auto defaults = sshProfile("Default Settings", "");
    defaults.id = AppModel::defaultSettingsID;
    model->persistConnections({defaults});
    EXPECT_EQ(model->connections().size(), 1u);
}

} // namespace
