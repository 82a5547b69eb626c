/*
 * The authentication sheet pictures in this process with their real fake helpers: the local,
 * server and validation sheets in both appearances, each capture showing the sheet it is named
 * after (the validation one with its responseRefusal and Continue disabled), every session stopped
 * unanswered; a sheet that never shows ends the captures with the sheet error.
 */
#include "app/verification/forwarding/authentication_snapshots.h"

#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app_test::withSidecars;

const std::string responseRefusal =
    "Each authentication response must be one line of at most 4,096 UTF-8 bytes.";

// What a capture showed.
struct ShownSheet {
    std::string informative;
    std::size_t fields = 0;
    std::size_t secretBytes = 0;
    std::string validation;
    bool continueEnabled = false;
};

class AuthenticationSnapshotsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        // The sheet is looked at in every 150 ms settle: the one each capture takes before it
        // draws, and the suite's own after the oversized secret.
        atPause = [this](std::chrono::milliseconds pause) {
            if (pause != 150ms)
                return;
            app::TerminalWindowController *controller = kestrune->model().terminalController();
            app::AuthenticationPromptPresenter *prompts =
                controller ? &controller->authenticationPrompts() : nullptr;
            app::PromptSheet *sheet = prompts ? prompts->alert() : nullptr;
            if (!sheet) {
                shown.push_back({"(no sheet)", 0, 0, "", false});
                return;
            }
            const auto &fields = prompts->fields();
            shown.push_back(
                {sheet->informativeText().toStdString(), fields.size(),
                 fields.size() == 2 && fields[1] ? std::size_t(fields[1]->text().toUtf8().size()) : 0,
                 prompts->validation() ? prompts->validation()->text().toStdString() : "",
                 sheet->buttons().front()->isEnabled()});
        };
    }

    std::string runSuite(std::optional<std::string> *error = nullptr)
    {
        realPolls = true;
        return run([error](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                app::Task<> capturing =
                    app::verification::captureAuthenticationSheets(model, directory, sleep);
                co_await capturing;
            } catch (const kit::ProfileError &thrown) {
                if (error)
                    *error = thrown.message();
            }
        });
    }

    std::vector<ShownSheet> shown;
};

TEST_F(AuthenticationSnapshotsTest, CapturesTheLocalServerAndValidationSheetsInEachAppearance)
{
    const std::string out = runSuite();

    const std::vector<std::string> images{
        "authentication-local-light.png",      "authentication-server-light.png",
        "authentication-validation-light.png", "authentication-local-dark.png",
        "authentication-server-dark.png",      "authentication-validation-dark.png",
    };
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), withSidecars(images));
    // Per pass: the local capture, the server capture, the validation settle and its capture.
    ASSERT_EQ(shown.size(), 8u);
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const ShownSheet &local = shown[4 * pass];
        const ShownSheet &server = shown[4 * pass + 1];
        const ShownSheet &validation = shown[4 * pass + 3];
        EXPECT_EQ(shown[4 * pass + 2].secretBytes, 4097u);
        EXPECT_NE(local.informative.find("Local connection prompt"), std::string::npos) << local.informative;
        EXPECT_EQ(
            server.informative.rfind("Server: auth-fixture.example.com:22\nServer-supplied challenge", 0), 0u)
            << server.informative;
        for (const ShownSheet *empty : {&local, &server}) {
            EXPECT_EQ(empty->fields, 2u);
            EXPECT_EQ(empty->secretBytes, 0u);
            EXPECT_EQ(empty->validation, "");
            EXPECT_TRUE(empty->continueEnabled);
        }
        EXPECT_EQ(validation.informative, server.informative);
        EXPECT_EQ(validation.secretBytes, 4097u);
        EXPECT_EQ(validation.validation, responseRefusal);
        EXPECT_FALSE(validation.continueEnabled);
    }
    EXPECT_EQ(kestrune->model().terminalWindows().size(), 4u);
    for (const auto &controller : kestrune->model().terminalWindows()) {
        const app::TerminalSession &session = controller->workspace().session();
        EXPECT_FALSE(session.isRunning());
        EXPECT_EQ(app::verification::engineText(session).find("AUTH_REPLY"), std::string::npos);
    }
}

TEST_F(AuthenticationSnapshotsTest, ASheetThatNeverShowsEndsTheCapturesWithTheSheetError)
{
    hideTerminalWindowAtEachPause();
    std::optional<std::string> error;
    const std::string out = runSuite(&error);

    EXPECT_EQ(error, "Native authentication sheet missing");
    EXPECT_TRUE(capturedNames(out).empty()) << out;
    EXPECT_TRUE(shown.empty());
}

} // namespace
