/*
 * DeadlineCommand on its own: what each way of losing a result (the deadline passed, the channel
 * gone, the frame never written) leaves behind, for a command that survives it and for one whose
 * channel goes with it. NativeHelperRequests' tests cover the two real rows end to end.
 */
#include "app/session/deadline_command.h"

#include <gtest/gtest.h>

#include <array>

using namespace std::chrono_literals;

namespace {

using app::DeadlineCommand;

constexpr std::array<std::uint8_t, 1> frame{0x01};

DeadlineCommand::Row row(bool failureClosesChannel, std::string_view late)
{
    return {.frame = frame,
            .timeout = 5s,
            .failureClosesChannel = failureClosesChannel,
            .requested = "requested",
            .timedOut = "timed out",
            .unsent = "unsent",
            .late = late};
}

TEST(DeadlineCommand, ALostResultLeavesWhatTheRowSays)
{
    enum class Loss { deadline, channel, unsent };
    struct Case {
        const char *name;
        Loss loss;
        bool failureClosesChannel;
        std::string_view late;
        std::string event;
        bool readyAfter;
        bool acceptsLateResult;
    };
    const Case cases[] = {
        {"deadline, survivor", Loss::deadline, false, "late", "timed out", true, true},
        {"deadline, channel-bound", Loss::deadline, true, {}, "timed out", false, false},
        {"channel, survivor", Loss::channel, false, "late", "timed out", true, true},
        {"channel, channel-bound", Loss::channel, true, {}, "timed out", false, false},
        {"unsent, survivor", Loss::unsent, false, "late", "unsent", false, true},
        {"unsent, channel-bound", Loss::unsent, true, {}, "unsent", false, false},
    };
    const DeadlineCommand::Clock::time_point start{};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DeadlineCommand::Row r = row(c.failureClosesChannel, c.late);
        DeadlineCommand command(r);
        EXPECT_FALSE(command.canSend());
        EXPECT_TRUE(command.setReady(true).changed);
        ASSERT_TRUE(command.canSend());

        DeadlineCommand::Effect lost;
        if (c.loss == Loss::unsent) {
            lost = command.unsent();
        } else {
            EXPECT_EQ(command.sent(start).event, "requested");
            EXPECT_TRUE(command.pending());
            EXPECT_FALSE(command.canSend()) << "one request at a time";
            EXPECT_FALSE(command.check(start + 5s, true).changed) << "the deadline is in time";
            lost = c.loss == Loss::deadline ? command.check(start + 5s + 1ms, true)
                                            : command.check(start, false);
        }
        EXPECT_TRUE(lost.changed);
        EXPECT_EQ(lost.event, c.event);
        EXPECT_EQ(lost.closeChannel, c.failureClosesChannel);
        EXPECT_FALSE(command.pending());
        EXPECT_EQ(command.error(), c.event);
        EXPECT_EQ(command.ready(), c.readyAfter);
        EXPECT_FALSE(command.canSend()) << "no second request before the next launch";
        EXPECT_EQ(command.acceptsResult(), c.acceptsLateResult);
        if (c.acceptsLateResult) {
            const DeadlineCommand::Effect late = command.finish({"done", false, true});
            EXPECT_EQ(late.event, "late");
            EXPECT_FALSE(late.changed) << "a late result changes nothing shown";
        }

        command.reset();
        command.setReady(true);
        EXPECT_TRUE(command.canSend()) << "a new launch starts over";
        EXPECT_FALSE(command.error());
    }
}

TEST(DeadlineCommand, OnlyAChannelBoundCommandGoesWithAChannelWhileIdle)
{
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound);
        const DeadlineCommand::Row r = row(bound, {});
        DeadlineCommand command(r);
        command.setReady(true);
        const DeadlineCommand::Effect effect = command.check({}, false);
        EXPECT_EQ(effect.changed, bound);
        EXPECT_TRUE(effect.event.empty());
        EXPECT_FALSE(effect.closeChannel);
        EXPECT_EQ(command.ready(), !bound);
        EXPECT_FALSE(command.error());
    }
}

} // namespace
