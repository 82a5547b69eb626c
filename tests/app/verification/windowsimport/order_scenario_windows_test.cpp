/*
 * The order scenarios' window-side pieces on real sessions of the python3 fake helper: each
 * family's `exchanged` over the session's event log as the helper sends it, and the entry's
 * failure exit after a session wait runs out (every session stopped, one FAIL line, status 1,
 * nothing after it).
 */
#include "../../model/fake_helper.h"
#include "../wait_test_support.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/windowsimport/order_kit.h"
#include "app/verification/windowsimport/windows_cipher_order_phase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <cstdio>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using app::TerminalWindowController;
using app::verification::order_kit::Family;
using testing::HasSubstr;
using testing::Not;

using OrderScenarioWindowsTest = app_test::FakeHelperWindowTest;

std::string event(std::string text) { return app_test::sendStep(kit::HelperMessage::Event{std::move(text)}); }

TEST_F(OrderScenarioWindowsTest, EachFamilyNeedsItsNegotiationAndADataTriggeredReExchange)
{
    const std::string rekey = "Initiating key re-exchange (too much data received)";
    const std::string out = "Initialised ChaCha20-Poly1305 outbound encryption";
    const std::string in = "Initialised ChaCha20-Poly1305 inbound encryption";
    const std::string dh = "Doing Diffie-Hellman key exchange with hash SHA-256";
    const struct {
        const char *name;
        std::vector<std::string> messages;
        bool cipher, hostKey, kex;
    } cases[] = {
        {"nothing logged", {}, false, false, false},
        {"the re-exchange alone", {rekey}, false, true, false},
        {"ChaCha20 both ways, then the re-exchange", {out, in, rekey}, true, true, false},
        {"ChaCha20 one way only", {out, rekey}, false, true, false},
        {"Diffie-Hellman and the re-exchange in any order", {rekey, dh}, false, true, true},
        {"an ECDH exchange and the re-exchange",
         {"ECDH key exchange with curve Curve25519", rekey},
         false,
         true,
         false},
        {"every negotiation but a re-exchange by time",
         {out, in, dh, "Initiating key re-exchange (timeout)"},
         false,
         false,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps;
        for (const std::string &message : c.messages)
            steps.push_back(event(message));
        steps.push_back(event("END OF STEPS"));
        TerminalWindowController &controller = runFakeHelper(steps);
        const app::TerminalSession &session = controller.workspace().session();
        ASSERT_TRUE(app_test::waitUntil([&] { return app_test::logged(session, "END OF STEPS"); }, 10s));
        EXPECT_EQ(app::verification::order_kit::exchanged(Family::cipher, controller), c.cipher);
        EXPECT_EQ(app::verification::order_kit::exchanged(Family::hostKey, controller), c.hostKey);
        EXPECT_EQ(app::verification::order_kit::exchanged(Family::kex, controller), c.kex);
    }
}

// Standard output is the error stream in the child, where the death test reads it; a line on
// it marks each session as it stops.
void reportEachStop(TerminalWindowController &controller, const std::string &name)
{
    app::TerminalSession *session = &controller.workspace().session();
    QObject::connect(session, &app::TerminalSession::isRunningChanged, session, [session, name] {
        if (!session->isRunning())
            app::verification::printErrorLine("STOPPED " + name);
    });
}

app::Task<std::string> waitingScenario(TerminalWindowController &waited)
{
    app::Task<> wait = app::verification::sshSessionWait(waited, app::verification::windowsCipherOrderMarker,
                                                         true, app_test::turnOnce);
    co_await wait;
    app::verification::printLine("SNAPSHOT after the wait");
    co_return "PASS after the wait";
}

TEST_F(OrderScenarioWindowsTest, ASessionWaitThatRunsOutStopsEverySessionAndEndsTheRunWithOneFailLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto oneFailLine = testing::ResultOf(
        [](const std::string &text) {
            std::size_t lines = 0;
            for (std::size_t at = text.find("FAIL "); at != std::string::npos;
                 at = text.find("FAIL ", at + 1))
                ++lines;
            return lines;
        },
        1u);
    // The run ends the child by _exit, before its fixture removes its folders: the child makes
    // them in one of this side's, which goes with everything in it.
    const kit_test::TemporaryFolder childTemporary;
    const app_test::ScopedVariable childTemporaryFolder("TMPDIR", childTemporary.path().string());
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            TerminalWindowController &waited = runFakeHelper({"print:NOT_THE_MARKER"});
            TerminalWindowController &other = runFakeHelper({event("Access granted")});
            reportEachStop(waited, "waited");
            reportEachStop(other, "other");
            app::Task<> concluded =
                app::verification::concludeSnapshotScenario(*model, waitingScenario(waited));
            QCoro::waitFor(concluded);
        },
        testing::ExitedWithCode(1),
        testing::AllOf(HasSubstr("STOPPED waited\nSTOPPED other\nFAIL SSH session did not become ready: "),
                       oneFailLine, Not(HasSubstr("SNAPSHOT")), Not(HasSubstr("PASS"))));
}

} // namespace
