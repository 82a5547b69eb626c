/*
 * What the tests of the verification waits share: FakeHelperWindowTest, terminal windows of a
 * test's own model whose sessions run the python3 fake helper (fixtures/fake_helper.py) on a
 * real event channel with every native SSH sheet, with the replies the helper read decoded as
 * the helper side reads them; a pause that only lets the event loop turn; and a wait run to its
 * end with the sentence it threw.
 */
#pragma once

#include "../model/model_environment.h"
#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "app/tasks/task_sleeps.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/channel/application_message.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace app_test {

// A pause that only lets the event loop turn, so hundreds of rounds take no wall time.
inline app::Task<> turnOnce(std::chrono::milliseconds)
{
    app::Task<> turn = app::yieldOnce();
    co_await turn;
}

// The sentence of the kit::ProfileError the task threw, none when it returned. Caught inside a
// task, since waitFor does not hand on an exception of the task it waits for.
inline app::Task<std::optional<std::string>> caughtSentence(app::Task<> task)
{
    try {
        co_await task;
    } catch (const kit::ProfileError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

inline std::optional<std::string> thrownSentence(app::Task<> task)
{
    auto caught = caughtSentence(std::move(task));
    return QCoro::waitFor(caught);
}

class FakeHelperWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    // A shown window whose session runs the fake helper with these steps.
    app::TerminalWindowController &runFakeHelper(const std::vector<std::string> &steps)
    {
        auto session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
        std::vector<std::string> arguments{fakeHelper, report().string()};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        app::LaunchRequest request = launchRequest("/usr/bin/python3", arguments);
        request.flags = sshLaunchFlags();
        session->launch(request, {{"PATH", "/usr/bin:/bin"}});
        return open(std::move(session));
    }

    app::TerminalWindowController &open(std::unique_ptr<app::TerminalSession> session)
    {
        auto &controller = model->addTerminalWindow(
            std::make_unique<app::TerminalWindowController>(*model, std::move(session)));
        controller.window()->show();
        return controller;
    }

    std::filesystem::path report() const { return folder / "report"; }
    std::string reportText() const { return kit_test::readFile(report()); }

    std::vector<kit::ApplicationMessage> replies() const
    {
        std::vector<kit::ApplicationMessage> messages;
        std::istringstream lines(reportText());
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("reply "))
                continue;
            common::Bytes payload;
            for (std::size_t i = 6; i + 1 < line.size(); i += 2)
                payload.push_back(std::uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
            messages.push_back(kit::ApplicationMessage::decode(payload));
        }
        return messages;
    }

    kit_test::TemporaryFolder folder;
    ModelEnvironment environment{ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model = environment.makeModel();
};

} // namespace app_test
