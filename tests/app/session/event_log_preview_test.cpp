/*
 * The event-log preview: six fixed entries in order on a session that never started, each its
 * own published change, appended again by a second call; nothing else about the session moves.
 */
#include "../qt_application.h"

#include "app/session/terminal_session.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> sample{
    "Event Log preview \u2014 sample connection events",
    "Session opened",
    "Preview: SSH key exchange completed",
    "Preview: Access granted",
    "Event channel error: preview diagnostic for an invalid frame",
    "Session ended",
};

std::vector<std::string> messages(const app::TerminalSession &session)
{
    std::vector<std::string> all;
    for (const kit::SessionEvent &event : session.eventLog().events())
        all.push_back(event.message);
    return all;
}

TEST(EventLogPreview, AppendsTheSixSampleEntriesInOrderEachTime)
{
    app_test::ensureApplication();
    app::TerminalSession session(kit::TerminalOptions{});
    const std::uint64_t revision = session.revision();
    QSignalSpy changes(&session, &app::TerminalSession::eventLogChanged);

    session.eventLogPreview();
    EXPECT_EQ(messages(session), sample);
    EXPECT_EQ(changes.count(), 6);

    session.eventLogPreview();
    std::vector<std::string> twice = sample;
    twice.insert(twice.end(), sample.begin(), sample.end());
    EXPECT_EQ(messages(session), twice);
    EXPECT_EQ(changes.count(), 12);

    EXPECT_FALSE(session.isRunning());
    EXPECT_FALSE(session.hasChildProcess());
    EXPECT_EQ(session.state(), "Ready");
    EXPECT_EQ(session.revision(), revision);
}

} // namespace
