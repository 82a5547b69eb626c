/*
 * The weak-algorithm answer loop against a real session whose fake helper sends a list of
 * warnings, one after the answer to the one before: each new id gets the caller's button (Continue
 * Once or Cancel), exactly once,
 * another kind or no warning at all ends the loop with the caller's sentence, and the loop ends
 * with the session. (A helper that reuses an answered id is ended by the session itself.)
 */
#include "app/verification/core/algorithm_warning_answers.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/terminal_window_controller.h"

#include "kit/channel/ssh_algorithm_warning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Kind = kit::SSHAlgorithmWarning::Kind;

// Sends each frame of its comma-separated argument, then waits up to 2 s for a whole reply and
// prints "REPLY:<id>:<decision>" or "UNANSWERED:<id>"; "DONE" after the last.
constexpr char script[] = R"py(import os,sys,struct,base64,select
fd=int(os.environ['TIDEWELL_EVENT_FD'])
def reply():
 data=b''
 while len(data)<11:
  if not select.select([fd],[],[],2)[0]:return None
  more=os.read(fd,11-len(data))
  if not more:return None
  data+=more
 return data
for frame in [base64.b64decode(f) for f in sys.argv[1].split(',') if f]:
 os.write(fd,frame);answer=reply();wid=struct.unpack('>I',frame[6:10])[0]
 os.write(1,(('REPLY:%d:%d'%(struct.unpack('>I',answer[6:10])[0],answer[10])) if answer else 'UNANSWERED:%d'%wid).encode()+b'\r\n')
os.write(1,b'DONE\r\n'))py";

struct Sent {
    std::uint32_t id;
    Kind kind;
};

std::string framesArgument(const std::vector<Sent> &sent)
{
    std::string argument;
    for (const Sent &warning : sent) {
        const kit::SSHAlgorithmWarning request{
            warning.id, false, warning.kind, {{kit::SSHDialogItem::Kind::paragraph, "A weak choice."}}};
        const common::SecretBytes frame = request.frame();
        argument += (argument.empty() ? "" : ",") +
                    app::verification::base64Argument(
                        std::string(reinterpret_cast<const char *>(frame.data()), frame.size()));
    }
    return argument;
}

struct Outcome {
    std::string printed;
    std::optional<std::string> thrown;
};

Outcome answered(const std::vector<Sent> &sent, std::size_t button = app::verification::continueOnceButton)
{
    Outcome outcome;
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup([&](app::AppModel &model, const app::verification::Check &) -> app::Task<> {
            app::verification::ScriptFixtureLaunch launch;
            launch.script = script;
            launch.argument = framesArgument(sent);
            launch.title = "Warning answers";
            launch.flags.collectEvents = true;
            launch.flags.nativeWarnings = true;
            launch.sshServerIdentity = "answers.example.com:22";
            launch.missingWindow = "Missing answers window";
            app::Task<app::verification::ScriptFixture> starting =
                app::verification::launchScriptFixture(model, std::move(launch));
            const app::verification::ScriptFixture fixture = co_await starting;
            const QPointer<app::TerminalSession> session = fixture.session;
            try {
                app::Task<> answering = app::verification::answerEachWarningOnce(
                    *fixture.controller, button, {"unexpected kind", "none answered"});
                co_await answering;
            } catch (...) {
                outcome.printed = app::verification::engineText(session);
                if (session)
                    session->stop();
                throw;
            }
            outcome.printed = app::verification::engineText(session);
        });
    EXPECT_TRUE(report.finished);
    outcome.thrown = report.thrown;
    return outcome;
}

// How often the line is shown.
std::size_t shown(const Outcome &outcome, const std::string &line)
{
    std::size_t count = 0;
    for (std::size_t at = outcome.printed.find(line + "\n"); at != std::string::npos;
         at = outcome.printed.find(line + "\n", at + 1))
        ++count;
    return count;
}

TEST(AlgorithmWarningAnswers, EachNewIdGetsTheCallersButtonOnceUntilTheSessionEnds)
{
    const struct {
        std::size_t button;
        std::vector<std::string> lines;
    } cases[] = {
        {app::verification::continueOnceButton, {"REPLY:21:1", "REPLY:22:1", "DONE"}},
        {app::verification::cancelWarningButton, {"REPLY:21:0", "REPLY:22:0", "DONE"}},
    };
    for (const auto &c : cases) {
        const Outcome outcome = answered({{21, Kind::weakAlgorithm}, {22, Kind::weakAlgorithm}}, c.button);
        EXPECT_EQ(outcome.thrown, std::nullopt);
        for (const std::string &line : c.lines)
            EXPECT_EQ(shown(outcome, line), 1u) << line << "\n" << outcome.printed;
    }
}

TEST(AlgorithmWarningAnswers, AnotherKindOrNoWarningEndsWithTheCallersSentence)
{
    const struct {
        const char *name;
        std::vector<Sent> sent;
        const char *thrown;
    } cases[] = {
        {"a weak cached host key", {{21, Kind::weakCachedHostKey}}, "unexpected kind"},
        {"after a weak algorithm",
         {{21, Kind::weakAlgorithm}, {22, Kind::weakCachedHostKey}},
         "unexpected kind"},
        {"no warning before the end", {}, "none answered"},
    };
    for (const auto &c : cases) {
        const Outcome outcome = answered(c.sent);
        EXPECT_EQ(outcome.thrown, c.thrown) << c.name << "\n" << outcome.printed;
    }
}

} // namespace
