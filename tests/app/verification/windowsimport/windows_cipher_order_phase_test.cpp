/*
 * The Windows cipher-order scenario's first phase in the check-group harness, on the program's
 * own objects, against a fixture file written here whose port nothing serves: the full mode's
 * review to its PASS line, leaving the imported list, the replaced identity and the invalid-only
 * export; the other modes' direct import; and the fixture refused before anything is written.
 */
#include "../../../kit/kit_test_support.h"
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/shell/kestrune_app.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/pinned_fixture.h"
#include "app/verification/windowsimport/windows_cipher_order_phase.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;
using namespace app::verification;
using Names = std::vector<std::string>;

const std::string fingerprint = "SHA256:" + std::string(42, 'F') + "A";

// What the phase left behind, read before the program goes.
struct PhaseRun {
    app_test::CheckGroupReport report;
    std::string output;
    std::optional<CipherOrderPhase> phase;
    std::optional<std::string> failure; // the description of what the phase threw
    Names stored; // the store's sessions by name, in order
    std::string source; // "Cipher.reg" at the end
    std::size_t windows = 0;
    bool previewOpen = false;
};

class WindowsCipherOrderPhaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        const kit::Json document = {{"port", 2222},
                                    {"privateKeyPath", (fixtureFolder / "user").string()},
                                    {"fingerprint", fingerprint}};
        std::ofstream(fixtureFolder / "fixture.json") << document.dump();
        ::setenv(pinFixtureVariable, (fixtureFolder / "fixture.json").c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv(pinFixtureVariable);
        ::unsetenv("APP_SNAPSHOT_SUITE");
    }

    PhaseRun runPhase(const char *suite)
    {
        ::setenv("APP_SNAPSHOT_SUITE", suite, 1);
        PhaseRun result;
        const std::string snapshots = (snapshotRoot / "snapshots").string();
        testing::internal::CaptureStdout();
        result.report = app_test::runCheckGroup(
            [&](app::AppModel &, const Check &) -> app::Task<> {
                auto kestrune = std::make_unique<app::KestruneApp>();
                kestrune->showConfigurationWindow();
                co_await app::yieldOnce();
                app::AppModel &model = kestrune->model();
                fs::create_directories(model.dataFolder());
                try {
                    app::Task<CipherOrderPhase> phase = windowsCipherOrderFirstPhase(model, snapshots);
                    result.phase = co_await phase;
                } catch (const std::exception &error) {
                    result.failure = app::AppModel::errorDescription(error);
                }
                for (const kit::ConnectionProfile &profile : model.connections())
                    result.stored.push_back(profile.name);
                std::ifstream in(model.dataFolder() / "Cipher.reg", std::ios::binary);
                result.source.assign(std::istreambuf_iterator<char>(in), {});
                result.windows = model.terminalWindows().size();
                result.previewOpen = model.importPreview().has_value();
            },
            2min);
        result.output = testing::internal::GetCapturedStdout();
        return result;
    }

    Names images() const
    {
        Names found;
        if (fs::is_directory(snapshotRoot / "snapshots"))
            for (const auto &entry : fs::directory_iterator(snapshotRoot / "snapshots"))
                if (entry.path().extension() == ".png")
                    found.push_back(entry.path().filename().string());
        std::ranges::sort(found);
        return found;
    }

    kit_test::TemporaryFolder fixtureFolder{kHostKeysFixturePrefix};
    kit_test::TemporaryFolder snapshotRoot;
};

const Names converted{"Order",      "Warning",  "Missing",          "GCM",
                      "DES policy", "Mismatch", "Default Settings", "Partial"};

Names namesOf(const std::vector<kit::ConnectionProfile> &profiles)
{
    Names names;
    for (const kit::ConnectionProfile &profile : profiles)
        names.push_back(profile.name);
    return names;
}

TEST_F(WindowsCipherOrderPhaseTest, TheFullModeReviewEndsAtItsPassLineAndLeavesTheImportedList)
{
    const PhaseRun run = runPhase("windows-cipher-order");
    app_test::expectGroupPasses(run.report);
    ASSERT_TRUE(run.phase) << run.failure.value_or("") << "\n" << run.output;
    const CipherOrderPhase &phase = *run.phase;
    EXPECT_TRUE(phase.modes.full);
    EXPECT_FALSE(phase.modes.remaining || phase.modes.layout || phase.modes.layoutRemaining);
    EXPECT_NE(
        run.output.find("PASS Cipher mixed review/Cancel/replacement/completion/defaults/archive/reload/"
                        "Undo/Redo/source/invalid-only; no import-time processes\n"),
        std::string::npos)
        << run.output;

    // The saved Order, replaced in place, and the seven other converted sessions.
    EXPECT_EQ(run.stored, namesOf(phase.imported));
    Names imported = namesOf(phase.imported);
    Names expected = converted;
    std::ranges::sort(imported);
    std::ranges::sort(expected);
    EXPECT_EQ(imported, expected);
    const kit::ConnectionProfile *order = order_kit::profileNamed(phase.imported, "Order");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->host, "127.0.0.1");
    EXPECT_EQ(order->connectionOptions().sshCipherOrder, phase.lists.order);
    EXPECT_EQ(order->connectionOptions().hostKeyPinsText, fingerprint);

    EXPECT_EQ(phase.baseProfile.name, "Cipher order");
    EXPECT_EQ(phase.baseProfile.port, 2222);
    EXPECT_EQ(phase.baseProfile.connectionOptions().sshCipherOrder, std::nullopt);
    EXPECT_EQ(phase.fixture.pin.fingerprint, fingerprint);

    EXPECT_EQ(images(), (Names{"windows-cipher-review-dark.png", "windows-cipher-review-light.png"}));
    EXPECT_TRUE(
        run.source.starts_with("Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\BadCipher]\n"
                               "\"Cipher\"=\"PRIVATE_CIPHER_VALUE\"\n"))
        << run.source;
    EXPECT_EQ(std::ranges::count(run.source, '['), 1) << "only the invalid section is left";
    EXPECT_EQ(run.windows, 0u);
    EXPECT_FALSE(run.previewOpen);
}

TEST_F(WindowsCipherOrderPhaseTest, TheOtherModesStoreTheConvertedSessionsWithoutAReview)
{
    for (const char *suite : {"windows-cipher-order-remaining", "windows-cipher-order-layout-remaining"}) {
        SCOPED_TRACE(suite);
        const PhaseRun run = runPhase(suite);
        app_test::expectGroupPasses(run.report);
        ASSERT_TRUE(run.phase) << run.failure.value_or("") << "\n" << run.output;
        EXPECT_EQ(run.phase->modes.remaining, std::string_view(suite) == "windows-cipher-order-remaining");
        EXPECT_EQ(run.phase->modes.layoutRemaining, !run.phase->modes.remaining);
        EXPECT_EQ(namesOf(run.phase->imported), converted);
        EXPECT_EQ(run.stored, converted);
        EXPECT_EQ(run.output.find("PASS"), std::string::npos) << run.output;
        EXPECT_TRUE(images().empty());
        EXPECT_EQ(std::ranges::count(run.source, '['), 10) << "the ten-section export stays";
        EXPECT_FALSE(run.previewOpen);
    }
}

TEST_F(WindowsCipherOrderPhaseTest, AFixtureOutsideTheFolderPrefixStopsBeforeTheExportIsWritten)
{
    ::setenv(pinFixtureVariable, (snapshotRoot / "fixture.json").c_str(), 1);
    const PhaseRun run = runPhase("windows-cipher-order");
    EXPECT_EQ(run.failure, "Missing Cipher fixture");
    EXPECT_TRUE(fs::is_directory(snapshotRoot / "snapshots")) << "the snapshot folder comes first";
    EXPECT_TRUE(run.source.empty());
}

} // namespace
