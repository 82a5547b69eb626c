/*
 * The Disconnect case's fake helper under python3 on a socket pair: it offers the capability,
 * then stays silent and never reads, so the request the session sends is still queued when it
 * ends, and it prints nothing.
 */
#include "app/verification/rekey/simulated_rekey_helper.h"

#include "../core/python_fake_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(PendingRekeyHelper, OffersTheCapabilityThenLeavesTheRequestUnread)
{
    app_test::PythonFakeHelper helper(app::verification::pendingRekeyScript(0.6), "");
    EXPECT_EQ(helper.readChannel(), std::string("\x00\x00\x00\x03\x04\x00\x01", 7));
    const std::string request("\x00\x00\x00\x02\x04\x01", 6);
    helper.send(request);
    EXPECT_EQ(helper.readChannel(300ms), std::nullopt) << "answered the request";
    EXPECT_TRUE(helper.sentIsUnread()) << "read the request";
    const auto [printed, status] = helper.finish();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(status, 0);
}

} // namespace
