/*
 * The configuration windows' cascade places held in the runtime folder's record: the lowest
 * place no live instance on the same display holds, whatever a dead one left, given back when
 * the holder goes; another file at the record's name left alone, a held lock waited for by
 * neither a start nor a quit, and no record without a runtime folder.
 */
#include "../../kit/kit_test_support.h"
#include "../model/fake_helper.h"

#include "app/shell/cascade_slot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <future>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t recordLimit = 64 * 1024;
const std::string oneHolder = "1 0 xcb :5\n";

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
        {"a record of the largest size", "1 0 xcb :5\n" + std::string(recordLimit - 12, 'x') + "\n", 1,
         "1 0 xcb :5\n"},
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

// Each is another file at the record's name, holding a live holder's line that a record of ours
// would count: the start takes the first place and neither it nor the quit changes a byte.
TEST(CascadeSlot, WhatIsNotItsOwnRecordIsLeftAsItIs)
{
    const struct {
        const char *name;
        std::function<void(const std::string &record, const std::string &victim)> place;
    } cases[] = {
        {"a symbolic link",
         [](const std::string &record, const std::string &victim) {
             ASSERT_EQ(symlink(victim.c_str(), record.c_str()), 0);
         }},
        {"a hard link",
         [](const std::string &record, const std::string &victim) {
             ASSERT_EQ(link(victim.c_str(), record.c_str()), 0);
         }},
        {"a file larger than a record",
         [](const std::string &record, const std::string &) {
             kit_test::writeFile(record, oneHolder + std::string(recordLimit - oneHolder.size(), 'x') + "\n");
         }},
        {"a FIFO",
         [](const std::string &record, const std::string &) { ASSERT_EQ(mkfifo(record.c_str(), 0600), 0); }},
    };
    for (const auto &c : cases) {
        kit_test::TemporaryFolder folder;
        const std::string record = (folder / "record").string();
        const std::string victim = (folder / "victim").string();
        kit_test::writeFile(victim, oneHolder);
        c.place(record, victim);
        struct stat before {};
        ASSERT_EQ(lstat(record.c_str(), &before), 0) << c.name;
        const std::string content = S_ISREG(before.st_mode) ? kit_test::readFile(record) : std::string();
        {
            const app::CascadeSlot held(record, "xcb :5");
            EXPECT_EQ(held.slot(), 0) << c.name;
        }
        struct stat after {};
        ASSERT_EQ(lstat(record.c_str(), &after), 0) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_nlink, before.st_nlink) << c.name;
        if (S_ISREG(after.st_mode)) {
            EXPECT_TRUE(kit_test::readFile(record) == content) << c.name << ": rewritten";
        }
        EXPECT_EQ(kit_test::readFile(victim), oneHolder) << c.name;
    }
}

// Runs `work` on a thread of its own while another open file holds the lock on `path`: true when
// it ended with the lock still held. Past a bound that only a wait for the lock reaches, the lock
// is given up so that the work ends either way.
bool endsWhileLocked(const std::string &path, const std::function<void()> &work)
{
    const int holder = open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(flock(holder, LOCK_EX), 0);
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread worker([&] {
        work();
        ended.set_value();
    });
    const bool inTime = end.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    close(holder);
    worker.join();
    return inTime;
}

TEST(CascadeSlot, AHeldLockStopsNeitherAStartNorAQuit)
{
    kit_test::TemporaryFolder folder;
    const std::string path = (folder / "record").string();
    kit_test::writeFile(path, oneHolder);

    EXPECT_TRUE(endsWhileLocked(path, [&] {
        const app::CascadeSlot held(path, "xcb :5");
        EXPECT_EQ(held.slot(), 0) << "no record, the first place";
    })) << "a start waited for the lock";
    EXPECT_EQ(kit_test::readFile(path), oneHolder);

    auto held = std::make_unique<app::CascadeSlot>(path, "xcb :5");
    EXPECT_EQ(held->slot(), 1);
    const std::string recorded = kit_test::readFile(path);
    EXPECT_TRUE(endsWhileLocked(path, [&] { held.reset(); })) << "a quit waited for the lock";
    EXPECT_EQ(kit_test::readFile(path), recorded)
        << "its line is left, to count for nothing once it has gone";
}

TEST(CascadeSlot, TheRecordLiesInTheRuntimeFolderAndThereIsNoneWithout)
{
    kit_test::TemporaryFolder folder;
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    {
        const app_test::ScopedVariable variable("XDG_RUNTIME_DIR", runtime.string());
        EXPECT_EQ(app::CascadeSlot::defaultRecordPath(),
                  (runtime / "kestrune-configuration-windows").string());
    }
    // Neither the variable's folder nor Qt's fallback in the temporary folder is a folder.
    const std::filesystem::path temporaryFolder = folder / "tmp";
    std::filesystem::create_directory(temporaryFolder);
    const std::string fallback =
        (temporaryFolder / (std::string("runtime-") + getpwuid(geteuid())->pw_name)).string();
    kit_test::writeFile(fallback, "");
    const app_test::ScopedVariable variable("XDG_RUNTIME_DIR", fallback);
    const app_test::ScopedVariable temporary("TMPDIR", temporaryFolder.string());
    EXPECT_EQ(app::CascadeSlot::defaultRecordPath(), std::nullopt);
}

} // namespace
