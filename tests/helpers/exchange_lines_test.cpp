/*
 * The log lines of re-exchanges in process, on a clock the test moves: within a run, the lines
 * that repeat any exchange before are counted whichever came last; a set not seen before logs
 * each line unlike the one in its place in the exchanges it begins most like, even when every
 * line of it was seen in other sets; the first exchange of a run logs every line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ssh/transport/exchange_lines.h"

namespace {

using namespace ssh;
using Lines = std::vector<std::string>;

// A re-exchange's lines with this cipher and MAC.
Lines exchangeOf(const std::string &cipher, const std::string &mac)
{
    return {"Server initiated key re-exchange", "Initialised " + cipher, "Initialised " + mac,
            "Key re-exchange complete"};
}

Lines joined(std::vector<Lines> parts)
{
    Lines all;
    for (Lines &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ExchangeLines, LinesRepeatingAnyExchangeBeforeAreCountedAndNewSetsLogged)
{
    const Lines ax = exchangeOf("a", "x"), bx = exchangeOf("b", "x"), by = exchangeOf("b", "y"),
                ay = exchangeOf("a", "y");
    const std::string counted = " key re-exchanges in all, lines repeating earlier ones left out";
    struct Case {
        const char *what;
        std::vector<Lines> exchanges;
        LineRuns::Millis apart;
        Lines logged;
    } cases[] = {
        {"sets seen before, in any order",
         {ax, bx, ax, ay, bx, ay, ax},
         LineRuns::Millis(10),
         joined({ax, {"Initialised b", "Initialised y", "7" + counted}})},
        {"a new set of lines each seen in another",
         {ax, by, ay},
         LineRuns::Millis(10),
         joined({ax, {"Initialised b", "Initialised y", "Initialised y", "3" + counted}})},
        {"each the first of its run", {ax, ax}, logCountInterval + LineRuns::Millis(1), joined({ax, ax})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LineRuns::Millis clock{1000};
        Lines logged;
        ExchangeLines lines([&](std::string line) { logged.push_back(std::move(line)); },
                            [&] { return clock; });
        for (const Lines &exchange : c.exchanges) {
            lines.begin();
            for (const std::string &line : exchange)
                lines.log(line);
            lines.end();
            clock += c.apart;
        }
        lines.finish();
        EXPECT_EQ(logged, c.logged);
    }
}

} // namespace
