/*
 * The log lines of re-exchanges in process, on a clock the test moves: within a run, an exchange
 * that repeats a kept one whole is counted whichever came last; one unlike every kept exchange
 * (another set, even of lines each seen in other sets; another header; one cut short) logs all
 * its lines; past the kept bound new sets are counted and the count says how many; the first
 * exchange of a run logs every line. A hundred thousand different exchanges keep a bounded
 * number of lines and log a bounded number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ssh/transport/exchange_lines.h"

namespace {

using namespace ssh;
using Lines = std::vector<std::string>;

const std::string kServer = "Server initiated key re-exchange";
const std::string kCounted = " key re-exchanges in all, lines repeating earlier ones left out";

// A re-exchange's lines under this header with this cipher and MAC both ways.
Lines exchangeOf(const std::string &cipher, const std::string &mac, const std::string &header = kServer)
{
    return {header,
            "Initialised " + cipher + " outbound encryption",
            "Initialised " + mac + " outbound MAC algorithm",
            "Initialised " + cipher + " inbound encryption",
            "Initialised " + mac + " inbound MAC algorithm",
            "Key re-exchange complete"};
}

Lines joined(std::vector<Lines> parts)
{
    Lines all;
    for (Lines &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Logged {
    LineRuns::Millis clock{1000};
    Lines lines;
    ExchangeLines exchanges{[this](std::string line) { lines.push_back(std::move(line)); },
                            [this] { return clock; }};

    void exchange(const Lines &exchange, LineRuns::Millis apart)
    {
        exchanges.begin();
        for (const std::string &line : exchange)
            exchanges.log(line);
        exchanges.end();
        clock += apart;
        exchanges.tick();
    }
};

TEST(ExchangeLines, ExchangesRepeatingAKeptOneAreCountedAndEveryOtherLoggedWhole)
{
    const Lines ax = exchangeOf("a", "x"), bx = exchangeOf("b", "x"), ay = exchangeOf("a", "y");
    const Lines aes128 = exchangeOf("AES-128 SDCTR", "HMAC-SHA-256"),
                aes256 = exchangeOf("AES-256 SDCTR", "HMAC-SHA-512"),
                aes192 = exchangeOf("AES-192 SDCTR", "HMAC-SHA-256");
    const Lines oursAx = exchangeOf("a", "x", "Initiating key re-exchange at user request");
    const Lines axCut(ax.begin(), ax.end() - 1);
    std::vector<Lines> different; // one more than is kept, then the first again
    for (size_t i = 0; i <= ExchangeLines::keptExchanges; i++)
        different.push_back(exchangeOf("c" + std::to_string(i), "x"));
    const std::vector<Lines> shown(different.begin(), different.end() - 1);
    different.push_back(different.front());
    const LineRuns::Millis near(10);
    struct Case {
        const char *what;
        std::vector<Lines> exchanges;
        LineRuns::Millis apart;
        Lines logged;
    } cases[] = {
        {"sets seen before, in any order",
         {ax, bx, ax, ay, bx, ay, ax},
         near,
         joined({ax, bx, ay, {"7" + kCounted}})},
        {"a third set whose lines were each in one of the others",
         {aes128, aes256, aes192},
         near,
         joined({aes128, aes256, aes192, {"3" + kCounted}})},
        {"ours, of a set the server's was", {ax, oursAx, ax}, near, joined({ax, oursAx, {"3" + kCounted}})},
        {"cut short as it began a kept one", {ax, axCut}, near, joined({ax, axCut, {"2" + kCounted}})},
        {"more different sets than are kept", different, near,
         joined({joined(shown),
                 {std::to_string(different.size()) + kCounted + "; 1 of them of sets not shown, past " +
                  std::to_string(ExchangeLines::keptExchanges) + " different ones"}})},
        {"each the first of its run", {ax, ax}, logCountInterval + LineRuns::Millis(1), joined({ax, ax})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Logged logged;
        for (const Lines &exchange : c.exchanges)
            logged.exchange(exchange, c.apart);
        logged.exchanges.finish();
        EXPECT_EQ(logged.lines, c.logged);
    }
}

// A group size that differs at every re-exchange: what is kept stays within the bound, and the
// lines logged are the kept sets' and a count every interval.
TEST(ExchangeLines, AHundredThousandDifferentExchangesKeepAndLogABoundedNumberOfLines)
{
    constexpr size_t kExchanges = 100000;
    const LineRuns::Millis apart(10);
    Logged logged;
    size_t mostKept = 0;
    for (size_t i = 0; i < kExchanges; i++) {
        Lines exchange = exchangeOf("AES-256 SDCTR", "HMAC-SHA-256");
        exchange.insert(exchange.begin() + 1, "Doing group exchange with a " + std::to_string(2048 + i) +
                                                  "-bit server-supplied group and hash SHA-256");
        logged.exchange(exchange, apart);
        mostKept = std::max(mostKept, logged.exchanges.keptLines());
    }
    logged.exchanges.finish();
    const size_t perExchange = exchangeOf("", "").size() + 1;
    EXPECT_LE(mostKept, (ExchangeLines::keptExchanges + 1) * perExchange); // the one under way too
    const size_t counts = kExchanges * apart / logCountInterval + 1;
    EXPECT_LE(logged.lines.size(), ExchangeLines::keptExchanges * perExchange + counts);
    EXPECT_EQ(logged.lines.back(), std::to_string(kExchanges) + kCounted + "; " +
                                       std::to_string(kExchanges - ExchangeLines::keptExchanges) +
                                       " of them of sets not shown, past " +
                                       std::to_string(ExchangeLines::keptExchanges) + " different ones");
}

} // namespace
