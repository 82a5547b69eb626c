/*
 * The host-key sheet pictures in this process with their real fake helpers: "host-keys" writes
 * the unknown and changed sheets of the example host in both appearances, "canonical-endpoints"
 * the unknown sheet of the bracketed IPv6 address; every capture shows its sheet, each session
 * is stopped unanswered; a sheet that never shows ends the captures with the sheet error.
 */
#include "app/verification/hostkeys/host_key_snapshots.h"

#include "../snapshots/snapshot_suite_fixture.h"
#include "../../model/fake_helper.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QTextEdit>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app_test::withSidecars;

// What a capture showed: the sheet's title and its details text.
struct ShownSheet {
    std::string message;
    std::string details;
};

class HostKeySnapshotsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        // The settle before each capture is where the sheet is looked at.
        atPause = [this](std::chrono::milliseconds pause) {
            if (pause != 1500ms)
                return;
            app::TerminalWindowController *controller = kestrune->model().terminalController();
            app::PromptSheet *sheet = controller ? controller->verificationPrompts().alert() : nullptr;
            auto *details = sheet ? qobject_cast<QTextEdit *>(sheet->accessory()) : nullptr;
            shown.push_back({sheet ? sheet->message().toStdString() : "(no sheet)",
                             details ? details->toPlainText().toStdString() : ""});
        };
    }

    std::string runSuite(std::optional<std::string> *error = nullptr)
    {
        realPolls = true;
        return run([error](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                app::Task<> capturing = app::verification::captureHostKeySheets(model, directory, sleep);
                co_await capturing;
            } catch (const kit::ProfileError &thrown) {
                if (error)
                    *error = thrown.message();
            }
        });
    }

    // No window's session runs, and no helper printed a decision.
    void expectEveryHelperStoppedUnanswered() const
    {
        for (const auto &controller : kestrune->model().terminalWindows()) {
            const app::TerminalSession &session = controller->workspace().session();
            EXPECT_FALSE(session.isRunning());
            EXPECT_EQ(app::verification::engineText(session).find("HOST_REPLY"), std::string::npos);
        }
    }

    std::vector<ShownSheet> shown;
};

TEST_F(HostKeySnapshotsTest, HostKeysCapturesTheUnknownAndChangedSheetInEachAppearance)
{
    const app_test::ScopedVariable key("APP_SNAPSHOT_SUITE", "host-keys");
    const std::string out = runSuite();

    const std::vector<std::string> images{"host-key-unknown-light.png", "host-key-changed-light.png",
                                          "host-key-unknown-dark.png", "host-key-changed-dark.png"};
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].message, i % 2 == 0 ? "Verify SSH host key" : "SSH host key changed") << i;
        EXPECT_NE(shown[i].details.find("Server: hostkey-fixture.example.com:22"), std::string::npos)
            << shown[i].details;
    }
    EXPECT_EQ(kestrune->model().terminalWindows().size(), 4u);
    expectEveryHelperStoppedUnanswered();
}

TEST_F(HostKeySnapshotsTest, CanonicalEndpointsCapturesTheBracketedAddressOnceInEachAppearance)
{
    const app_test::ScopedVariable key("APP_SNAPSHOT_SUITE", "canonical-endpoints");
    const std::string out = runSuite();

    const std::vector<std::string> images{"host-key-unknown-light.png", "host-key-unknown-dark.png"};
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));
    ASSERT_EQ(shown.size(), 2u);
    for (const ShownSheet &sheet : shown) {
        EXPECT_EQ(sheet.message, "Verify SSH host key");
        EXPECT_NE(sheet.details.find("Server: [2001:db8::1]:22"), std::string::npos) << sheet.details;
    }
    expectEveryHelperStoppedUnanswered();
}

TEST_F(HostKeySnapshotsTest, ASheetThatNeverShowsEndsTheCapturesWithTheSheetError)
{
    const app_test::ScopedVariable key("APP_SNAPSHOT_SUITE", "host-keys");
    hideTerminalWindowAtEachPause();
    std::optional<std::string> error;
    const std::string out = runSuite(&error);

    EXPECT_EQ(error, "Native host-key sheet missing");
    EXPECT_TRUE(capturedNames(out).empty()) << out;
    EXPECT_TRUE(shown.empty());
}

} // namespace
