/*
 * The Local Terminal of a verification run on a real pseudo-terminal: POSIX-mode bash that reads
 * no ENV start-up file, has bracketed paste off through its private INPUTRC in the data folder,
 * and redraws its prompt when the window's size changes.
 */
#include "../model/fake_helper.h"
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/application/app_model.h"
#include "app/model/helper_programs.h"
#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

using namespace std::chrono_literals;

namespace {

TEST(VerificationLocalTerminal, PosixBashWithoutENVOrBracketedPasteRedrawsItsPromptOnResize)
{
    app_test::ensureApplication();
    const app_test::ModelEnvironment environment;
    const std::filesystem::path startup = environment.root() / "env-startup";
    std::ofstream(startup) << "echo ENV_WAS_READ\n";
    const app_test::ScopedVariable env("ENV", startup.string());
    const auto model = environment.makeModel();
    model->localTerminal(kit::TerminalOptions());
    app::TerminalSession *session = model->session();
    ASSERT_NE(session, nullptr) << model->connectionError().value_or("");
    const auto shows = [&](const std::string &text) {
        return app_test::waitUntil([&] { return session->copy(true).find(text) != std::string::npos; }, 10s);
    };
    const auto atPrompt = [&] {
        std::string text = session->copy(true);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        return text.ends_with("$") || text.ends_with("#"); // root's prompt ends in "#"
    };
    ASSERT_TRUE(app_test::waitUntil(atPrompt, 10s)) << session->copy(true);

    session->input("bind -v | grep bracketed; echo \"INPUTRC=$INPUTRC\"\r");
    EXPECT_TRUE(shows("set enable-bracketed-paste off")) << session->copy(true);
    const std::string inputrc = (model->dataFolder() / app::verificationInputrcName).string();
    EXPECT_TRUE(shows("INPUTRC=" + inputrc)) << session->copy(true);
    EXPECT_EQ(session->copy(true).find("ENV_WAS_READ"), std::string::npos);

    // Idle at its prompt, the shell writes only because it was told of the new size.
    ASSERT_TRUE(app_test::waitUntil(atPrompt, 10s)) << session->copy(true);
    app_test::drainEventQueue();
    std::size_t written = 0;
    session->tickProbe = [&](std::size_t bytes, double, std::size_t) { written += bytes; };
    session->resize(session->columns() - 7, session->rows() - 2);
    EXPECT_TRUE(app_test::waitUntil([&] { return written > 0; }, 10s)) << "no redraw after the resize";
    session->stop();
}

} // namespace
