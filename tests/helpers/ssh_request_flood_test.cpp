/*
 * trelk, vosk and lurne against a server that floods them with requests wanting a reply and reads
 * nothing back (fixtures/flooding_ssh_server.py): each stops reading once its answers pile up and
 * sleeps meanwhile, its peak memory stays small, and when the server reads again every request
 * has its answer, what was typed meanwhile arrives and the session ends normally.
 */
#include "support/trelk_application.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

using namespace trelktest;

// The most a helper may hold resident at its peak, in KiB: each peaked at about 17 MiB, owing the
// server up to 2 MiB of answers with one turn's reads (1 MiB) waiting behind them. Without the
// hold every one of them took the whole 128 MiB flood and peaked at about 93 MiB, growing for as
// long as the flood lasted.
#ifdef __SANITIZE_ADDRESS__
constexpr long kPeakLimitKiB = (32 + 448) * 1024; // the sanitizer's shadow and held-back blocks
#else
constexpr long kPeakLimitKiB = 32 * 1024;
#endif
const char *const kFlooding = "flooding_ssh_server.py";

struct Case {
    const char *program;
    const char *mode;
    bool typing; // trelk's terminal input goes to the server; the others only end
};

std::vector<std::string> arguments(const Case &c, int port, const std::string &target)
{
    std::vector<std::string> login{"-P", std::to_string(port), "-noagent", "-l", "tester"};
    std::string program = c.program;
    if (program == "trelk")
        login.insert(login.begin(), "-ssh");
    if (program == "vosk") {
        login.insert(login.begin(), "-sftp");
        login.insert(login.end(), {"127.0.0.1:/file", target});
    } else {
        login.push_back("127.0.0.1");
    }
    return login;
}

TEST(SshRequestFlood, AHelperStopsReadingWhileItsAnswersPileUpAndGoesOnAfter)
{
    const std::string typed = "typed while the server read nothing";
    for (const Case &c : {Case{"trelk", "global-request", true}, Case{"trelk", "channel-request", true},
                          Case{"vosk", "global-request", false}, Case{"lurne", "channel-request", false}}) {
        SCOPED_TRACE(std::string(c.program) + " " + c.mode);
        sshtest::TempDir dir;
        const std::string go = dir.file("go");
        PeerServer server(c.mode, {"--go", go, "--typed", c.typing ? typed : ""}, kFlooding);
        TrelkApplication app;
        HelperProcess helper(helperPath(c.program), arguments(c, server.port(), dir.file("copy")),
                             c.program == std::string("trelk") ? nativeRequests : copyEnvironment(), true);
        helper.onMessage = std::ref(app);
        ASSERT_TRUE(helper.waitUntil([&] { return server.peek().contains("requests"); }, 180000))
            << helper.output() << events(helper);
        nlohmann::json flooded = server.peek();
        EXPECT_TRUE(flooded.value("stalled", false)) << flooded.dump();

        // Held, the helper waits for the socket to drain and uses no processor meanwhile.
        const long before = processorTicks(helper.pid());
        const auto start = std::chrono::steady_clock::now();
        helper.waitUntil([] { return false; }, 1000);
        const double wallTicks =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() *
            static_cast<double>(sysconf(_SC_CLK_TCK));
        const long used = processorTicks(helper.pid()) - before;
        EXPECT_LT(static_cast<double>(used), wallTicks / 4) << used << " ticks in " << wallTicks;

        if (c.typing)
            helper.type(typed);
        std::ofstream(go) << "go\n";
        std::optional<int> status = helper.waitExit(180000);
        nlohmann::json report = server.report(30000);
        ASSERT_TRUE(status.has_value()) << helper.output() << events(helper);
        EXPECT_TRUE(report.value("closed", false)) << report.dump() << events(helper);
        EXPECT_GT(report.value("requests", 0L), 0);
        EXPECT_EQ(report.value("answered", -1L), report.value("requests", 0L)) << report.dump();
        if (c.typing) {
            EXPECT_EQ(*status, 0) << helper.output() << events(helper);
            EXPECT_NE(report.value("typed", std::string()).find(typed), std::string::npos) << report.dump();
        }
        EXPECT_LT(helper.peakResidentKiB(), kPeakLimitKiB);
        std::cout << c.program << " " << c.mode << ": " << report.value("sent", 0L) << " bytes of "
                  << report.value("requests", 0L) << " requests taken, peak resident "
                  << helper.peakResidentKiB() << " KiB, " << used << " ticks held\n";
    }
}

} // namespace
