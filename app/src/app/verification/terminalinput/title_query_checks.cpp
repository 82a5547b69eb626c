/*
 * The title-query check group (core/suite_entries.h): the policy a saved session holds survives
 * the stores and an archive, Change Settings applies it to the running session, Restart keeps
 * what the session last ran with, and a live child on one pseudo-terminal receives exactly the
 * replies each policy prescribes while the policy changes under it.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/terminalinput/title_query_policy.h"

#include "kit/records/connection_profile.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <string_view>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait titleWait{100, 20ms};

// Raw mode; per round: the ready marker, one byte that must be "x", both titles set and both
// queried in one write, whatever comes back until 0.4 s of silence, then the result marker.
constexpr std::string_view wireFixture =
    R"(import os,tty,select;tty.setraw(0);
for index in range(3):
 os.write(1,('TITLE_READY_'+str(index)+'\r\n').encode())
 if os.read(0,1)!=b'x':break
 os.write(1,b'\x1b]1;Icon\x07\x1b]2;Window\x07\x1b[20t\x1b[21t');data=bytearray()
 while select.select([0],[],[],0.4)[0]:
  data.extend(os.read(0,1024))
 os.write(1,('TITLE_RESULT_'+str(index)+':'+(data.hex() if data else 'EMPTY')+'\r\n').encode()))";

// The policy set before each round's queries, in round order.
constexpr std::array<std::int64_t, 3> roundPolicies{2, 0, 1};

kit::ConnectionProfile fixtureProfile()
{
    kit::ConnectionProfile profile("Title policy fixture", kit::ConnectionKind::ssh,
                                   "title-policy.example.invalid", std::nullopt, "", "", 9600);
    profile.setTerminalOptions(withTitlePolicy(kit::TerminalOptions(), 2));
    return profile;
}

// What the child receives, as lower-case hex: the icon-label report, then the window-title one.
std::string expectedReplies(std::int64_t policy)
{
    if (policy == 1)
        return "1b5d4c1b5c1b5d6c1b5c";
    if (policy == 2)
        return "1b5d4c49636f6e1b5c1b5d6c57696e646f771b5c";
    return "EMPTY";
}

bool showsPolicy(const TerminalSession *session, std::int64_t policy)
{
    return session && titlePolicy(session->options()) == policy;
}

// Change Settings applies 0 to the local session; Restart then keeps 0 past a draft of 2.
Task<> liveChangeAndRestart(AppModel &model, const Check &check, const kit::ConnectionProfile &fixture)
{
    model.localTerminal(fixture.terminalOptions());
    const QPointer<TerminalSession> local = model.session();
    require(local, "Title policy local terminal missing");

    model.changeSettings();
    setDraftTitlePolicy(model, 0);
    model.applySettings();
    check(model.session() == local && local->isRunning() && showsPolicy(local, 0),
          "Change Settings applies title-query policy without replacing the PTY");

    Task<> stopped = stopAndWaitForEnd(local, titleWait);
    co_await stopped;
    setDraftTitlePolicy(model, 2);
    model.reconnect();
    const TerminalSession *restarted = model.session();
    check(restarted && restarted != local && showsPolicy(restarted, 0),
          "Restart retains the applied title-query policy despite draft edits");
    model.disconnectAll();
}

// One round on the running fixture: the policy set live, the round released, its replies read.
Task<> wireRound(TerminalSession &fixture, const Check &check, std::size_t index)
{
    const std::string number = std::to_string(index);
    const std::int64_t policy = roundPolicies[index];
    Task<> ready = waitForEngineText(fixture, "TITLE_READY_" + number, titleWait);
    co_await ready;
    fixture.reconfigure(withTitlePolicy(fixture.options(), policy));
    fixture.input("x");
    const std::string marker = "TITLE_RESULT_" + number + ":" + expectedReplies(policy);
    Task<> result = waitForEngineText(fixture, marker, titleWait);
    co_await result;
    check(containsText(engineText(fixture), marker), "live title-query policy " + std::to_string(policy) +
                                                         " produces exact replies through the original PTY");
}

Task<> wireRounds(AppModel &model, const Check &check)
{
    // Belongs to no window; released on a throw, which stops and reaps the child.
    const auto fixture = std::make_unique<TerminalSession>(kit::TerminalOptions());
    fixture->launch(localRequest(model, "/usr/bin/python3", {"-u", "-c", std::string(wireFixture)},
                                 "Title query wire fixture"));
    for (std::size_t index = 0; index < roundPolicies.size(); ++index) {
        Task<> round = wireRound(*fixture, check, index);
        co_await round;
    }
    Task<> exited = waitForChildEnd(*fixture, titleWait);
    co_await exited;
    check(!fixture->hasChildProcess() && fixture->state() == "Session ended",
          "title-query fixture exits and reaps normally");
    fixture->stop();
}

} // namespace

Task<> titleQueryChecks(AppModel &model, const Check &check)
{
    const kit::ConnectionProfile fixture = fixtureProfile();
    check(survivesSaveLoadReload(model, fixture), "title-query policy survives Save/Load/reload");
    check(survivesArchive(fixture), "title-query policy survives portable archives");
    Task<> live = liveChangeAndRestart(model, check, fixture);
    co_await live;
    Task<> wire = wireRounds(model, check);
    co_await wire;
}

} // namespace app::verification
