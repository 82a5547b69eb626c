/*
 * The configuration windows' cascade places held in the runtime folder's record: the lowest
 * place no live instance on the same display holds, whatever a dead one left, given back when
 * the holder goes.
 */
#include "../../kit/kit_test_support.h"

#include "app/shell/cascade_slot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process id nobody has: a child that has ended and been reaped.
pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(CascadeSlot, TakesTheLowestPlaceNoLiveInstanceOnItsDisplayHolds)
{
    // Process 1 lives as long as the system.
    const std::string dead = std::to_string(endedProcess());
    const struct {
        const char *name;
        std::string record;
        int slot;
        std::string left; // the record once this holder has gone
    } cases[] = {
        {"no record", "", 0, ""},
        {"one on the display", "1 0 xcb :5\n", 1, "1 0 xcb :5\n"},
        {"a gap below another", "1 1 xcb :5\n", 0, "1 1 xcb :5\n"},
        {"two on the display", "1 0 xcb :5\n1 1 xcb :5\n", 2, "1 0 xcb :5\n1 1 xcb :5\n"},
        {"one on another display", "1 0 xcb :6\n", 0, "1 0 xcb :6\n"},
        {"one that died", dead + " 0 xcb :5\n", 0, ""},
        {"lines that are no holder's", "x 0 xcb :5\n1\n\n1 0\n", 0, ""},
    };
    for (const auto &c : cases) {
        kit_test::TemporaryFolder folder;
        const std::string path = (folder / "record").string();
        if (!c.record.empty())
            kit_test::writeFile(path, c.record);
        {
            const app::CascadeSlot held(path, "xcb :5");
            EXPECT_EQ(held.slot(), c.slot) << c.name;
            EXPECT_NE(kit_test::readFile(path).find(std::to_string(getpid()) + " " + std::to_string(c.slot) +
                                                    " xcb :5\n"),
                      std::string::npos)
                << c.name << ": " << kit_test::readFile(path);
        }
        EXPECT_EQ(kit_test::readFile(path), c.left) << c.name;
    }
}

TEST(CascadeSlot, AnUnusableRecordGivesTheFirstPlace)
{
    const app::CascadeSlot held("/nonexistent-folder/record", "xcb :5");
    EXPECT_EQ(held.slot(), 0);
}

} // namespace
