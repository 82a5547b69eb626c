/*
 * The Windows pinned-session import check run whole in this process, with no server: a pinned
 * profile comes back as its imported copy beside the existing session, with its two captures, the
 * source left private and nothing started; and profiles the export cannot carry whole, or that
 * hold no pin, fail with the sentence of the phase that notices.
 */
#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/hostkeys/host_key_pin_import.h"
#include "app/verification/hostkeys/host_key_pin_snapshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace app::verification;

const std::string pinA = "SHA256:" + std::string(42, 'D') + "A";
const std::string pinB = "SHA256:" + std::string(42, 'E') + "A";
constexpr char passLine[] =
    "PASS Windows pin mixed review/Cancel/import/reload/archive/Undo/Redo and invalid-only "
    "preservation; no connection/agent during import; exported cache ignored\n";

// The scenario's pinned profile, on a port nothing serves.
kit::ConnectionProfile pinned()
{
    return pinnedProfile({.port = 9,
                          .privateKeyPath = "/tmp/pin-fixture/key",
                          .fingerprint = pinB,
                          .folder = "/tmp/pin-fixture"},
                         pinA + "\n" + pinB);
}

class HostKeyPinImport : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        makeRunFolders();
    }

    struct Outcome {
        std::string output;
        std::optional<kit::ConnectionProfile> imported;
        std::optional<std::string> failure;
    };

    Outcome check(kit::ConnectionProfile profile)
    {
        Outcome outcome;
        outcome.output = run([&](app::AppModel &model, std::string directory, app::WaitSleep) -> app::Task<> {
            try {
                outcome.imported = co_await windowsHostKeyPinImport(model, profile, directory);
            } catch (const std::exception &error) {
                outcome.failure = app::AppModel::errorDescription(error);
            }
        });
        return outcome;
    }
};

TEST_F(HostKeyPinImport, ThePinnedSessionArrivesWholeAndNothingStarts)
{
    const kit::ConnectionProfile profile = pinned();
    const Outcome outcome = check(profile);
    ASSERT_EQ(outcome.failure, std::nullopt) << outcome.output;
    EXPECT_NE(outcome.output.find(passLine), std::string::npos) << outcome.output;
    ASSERT_TRUE(outcome.imported);
    EXPECT_EQ(outcome.imported->name, "Pinned server");
    EXPECT_EQ(outcome.imported->connectionOptions(), profile.connectionOptions());
    EXPECT_EQ(outcome.imported->host, profile.host);
    EXPECT_EQ(outcome.imported->port, profile.port);

    const app::AppModel &model = kestrune->model();
    ASSERT_EQ(model.connections().size(), 2u);
    EXPECT_EQ(model.connections().front().name, "Existing");
    EXPECT_NE(std::ranges::find(model.connections(), *outcome.imported), model.connections().end());
    EXPECT_TRUE(model.terminalWindows().empty());
    EXPECT_FALSE(model.managedAgent().running());
    EXPECT_EQ(capturedNames(outcome.output),
              (std::vector<std::string>{"pin-import-review-light.png", "pin-import-review-dark.png"}));

    // The source ends as the unusable-only export, private to its owner.
    struct stat status {};
    ASSERT_EQ(::stat((model.dataFolder() / pinnedSessionsFile).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(HostKeyPinImport, WhatTheExportCannotCarryFailsItsPhase)
{
    using Edit = std::function<void(kit::ConnectionProfile &)>;
    const auto options = [](std::function<void(kit::ConnectionOptions &)> change) {
        return [change](kit::ConnectionProfile &p) {
            kit::ConnectionOptions edited = p.connectionOptions();
            change(edited);
            p.setConnectionOptions(edited);
        };
    };
    const struct {
        const char *name;
        Edit edit;
        const char *sentence;
    } cases[] = {
        // The export has no value for these, so the imported copy lacks them.
        {"compression", options([](auto &o) { o.compression = true; }),
         "Windows pin import/reload/archive lost requirements"},
        {"the backend's agent default",
         options([](auto &o) { o.agentAuthentication = kit::AgentAuthentication::backendDefault; }),
         "Windows pin import/reload/archive lost requirements"},
        // The export writes no close-on-exit as "clean", which would close the window.
        {"no close-on-exit", [](kit::ConnectionProfile &p) { p.closeOnExit.reset(); },
         "Windows pin import/reload/archive lost requirements"},
        // The copy is found by the export's session name.
        {"another name", [](kit::ConnectionProfile &p) { p.name = "Elsewhere"; },
         "Windows pin import/reload/archive lost requirements"},
        // No pin, no notice that one is required.
        {"no pins", options([](auto &o) { o.hostKeyPinsText.reset(); }),
         "Windows pin review changed data/trust/processes or lost requirements"},
    };
    for (const auto &c : cases) {
        kit::ConnectionProfile profile = pinned();
        c.edit(profile);
        const Outcome outcome = check(profile);
        EXPECT_EQ(outcome.failure, c.sentence) << c.name << "\n" << outcome.output;
        EXPECT_EQ(outcome.output.find("PASS "), std::string::npos) << c.name;
        EXPECT_TRUE(kestrune->model().terminalWindows().empty()) << c.name;
        // A failed review leaves its sheet; the next case starts without it.
        kestrune->model().setImportPreview(std::nullopt);
    }
}

} // namespace
