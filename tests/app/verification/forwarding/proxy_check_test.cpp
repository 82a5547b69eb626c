/*
 * The judging of a finished proxy check over the accept table, fed with recorded flags: every
 * row holds, and each row fails with any one of its flags turned, its marker flipped, its helper
 * still running or a secret shown. The failure sentence never carries a secret.
 */
#include "app/verification/forwarding/proxy_check.h"

#include "app/verification/core/fixture_constants.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using app::verification::ProxyCheck;
using app::verification::ProxyCheckFlags;
using app::verification::ProxyCheckOutcome;
using kit::ProxyMethod;

struct Row {
    ProxyCheck check;
    ProxyMethod method;
    bool marker;
    ProxyCheckFlags flags; // destinationKey, jumpKey, secretTyped, userTyped
};

// The accept table: each check on each route the scenario runs it on.
const Row acceptTable[] = {
    {ProxyCheck::cancel, ProxyMethod::http, false, {false, false, true, false}},
    {ProxyCheck::cancel, ProxyMethod::socks5, false, {false, false, true, false}},
    {ProxyCheck::wrongPassword, ProxyMethod::socks5, false, {false, false, true, false}},
    {ProxyCheck::connect, ProxyMethod::http, true, {true, false, true, false}},
    {ProxyCheck::connect, ProxyMethod::socks5, true, {true, false, true, false}},
    {ProxyCheck::cancel, ProxyMethod::sshJump, false, {false, true, false, false}},
    {ProxyCheck::trustJump, ProxyMethod::sshJump, true, {true, true, true, false}},
    {ProxyCheck::cachedJump, ProxyMethod::sshJump, true, {true, false, true, false}},
    {ProxyCheck::transfer, ProxyMethod::sshJump, true, {true, false, true, false}},
    {ProxyCheck::console, ProxyMethod::sshJump, true, {true, false, true, true}},
};

ProxyCheckOutcome recorded(const Row &row)
{
    const std::string marker(app::verification::proxyCheckMarker(row.check));
    return {true, "login\n" + (row.marker ? marker + "\n" : std::string()), "Access granted\n", row.flags};
}

std::string nameOf(const Row &row)
{
    return std::string(kit::rawValue(row.method)) + " " +
           std::string(app::verification::proxyCheckName(row.check));
}

TEST(ProxyCheckJudging, EveryRowOfTheAcceptTableHolds)
{
    for (const Row &row : acceptTable)
        EXPECT_TRUE(app::verification::proxyCheckHolds(row.check, row.method, recorded(row))) << nameOf(row);
}

TEST(ProxyCheckJudging, OneTurnedFlagOrMarkerFailsEachRow)
{
    bool ProxyCheckFlags::*const turned[] = {&ProxyCheckFlags::destinationKey, &ProxyCheckFlags::jumpKey,
                                             &ProxyCheckFlags::secretTyped, &ProxyCheckFlags::userTyped};
    for (const Row &row : acceptTable) {
        for (std::size_t k = 0; k < std::size(turned); ++k) {
            ProxyCheckOutcome outcome = recorded(row);
            outcome.flags.*turned[k] = !(outcome.flags.*turned[k]);
            EXPECT_FALSE(app::verification::proxyCheckHolds(row.check, row.method, outcome))
                << nameOf(row) << " with flag " << k << " turned";
        }
        Row flipped = row;
        flipped.marker = !row.marker;
        EXPECT_FALSE(app::verification::proxyCheckHolds(row.check, row.method, recorded(flipped)))
            << nameOf(row) << " with its marker flipped";
        ProxyCheckOutcome running = recorded(row);
        running.ended = false;
        EXPECT_FALSE(app::verification::proxyCheckHolds(row.check, row.method, running))
            << nameOf(row) << " running";
    }
}

// The jump user's sheet is answered on the jump route only, so a proxy route records no user.
TEST(ProxyCheckJudging, ConsoleCannotHoldOnAProxyRoute)
{
    const ProxyCheckOutcome outcome{true, "Remote directory is /", "", {true, false, true, false}};
    EXPECT_FALSE(app::verification::proxyCheckHolds(ProxyCheck::console, ProxyMethod::http, outcome));
}

TEST(ProxyCheckJudging, AShownSecretFailsAndTheFailureSentenceMasksIt)
{
    const Row &connect = acceptTable[3];
    for (const std::string &secret : app::verification::proxyCheckSecrets()) {
        ProxyCheckOutcome inTerminal = recorded(connect);
        inTerminal.terminal += secret;
        EXPECT_FALSE(app::verification::proxyCheckHolds(connect.check, connect.method, inTerminal)) << secret;
        ProxyCheckOutcome inLog = recorded(connect);
        inLog.eventLog += "typed " + secret;
        EXPECT_FALSE(app::verification::proxyCheckHolds(connect.check, connect.method, inLog)) << secret;

        const std::string failure =
            app::verification::proxyCheckFailure(connect.check, connect.method, "Exited (1)", inLog);
        EXPECT_EQ(failure.find(secret), std::string::npos);
        EXPECT_EQ(failure, "HTTP CONNECT connect did not finish as expected (Exited (1)). Output: login\n"
                           "AUTHENTICATED_PROXY_OK\n\nAccess granted\ntyped [secret]");
    }
}

TEST(ProxyCheckJudging, TheMarkerCommandPrintsTheConnectingMarker)
{
    kit::ConnectionProfile profile("p", kit::ConnectionKind::ssh, "127.0.0.1", 22, "test", "", 9600);
    app::verification::runMarkerCommand(profile);
    EXPECT_EQ(profile.connectionOptions().sshSessionMode, kit::SSHSessionMode::command);
    EXPECT_EQ(profile.connectionOptions().remoteCommand, "printf 'AUTHENTICATED_PROXY_OK\\n'");
    EXPECT_EQ(profile.connectionOptions().remoteCommand->size(), 33u);
}

} // namespace
