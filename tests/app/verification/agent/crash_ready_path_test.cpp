/*
 * The ready path of the "agent-crash" self-test: only a file in a private crash fixture folder
 * directly under the temporary root, spelled plainly; anything that could put the scenario's
 * files elsewhere is refused.
 */
#include "app/verification/agent/crash_ready_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>

namespace {

// A crash fixture folder as the driver makes it, with the given mode; removed at the end.
class CrashFolder {
public:
    explicit CrashFolder(mode_t mode)
    {
        std::string pattern = "/tmp/tidewell-agent-crash-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::chmod(path_.c_str(), mode);
    }
    ~CrashFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string ready() const { return (path_ / "ready.json").string(); }
    std::string name() const { return path_.filename().string(); }

private:
    std::filesystem::path path_;
};

TEST(CrashReadyPath, OnlyAFileInAPrivateCrashFixtureFolderIsAccepted)
{
    const CrashFolder driver(0700);
    const CrashFolder shared(0770);
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {driver.ready(), true},
        {"/tmp/tidewell-agent-crash-not-made-yet/ready.json", true},
        {"", false},
        {"ready.json", false},
        {"/var/tmp/tidewell-agent-crash-x/ready.json", false},
        // The prefix alone: the folder would be the temporary root itself.
        {"/tmp/tidewell-agent-crash-ready.json", false},
        {"/tmp/tidewell-agent-crash-/ready.json", false},
        {"/tmp/other/ready.json", false},
        {"/tmp/tidewell-agent-crash-x/../ready.json", false},
        {"/tmp/tidewell-agent-crash-x/../../var/tmp/ready.json", false},
        {"/tmp/tidewell-agent-crash-x//ready.json", false},
        {"/tmp/tidewell-agent-crash-x/ready\n.json", false},
        {"/tmp/" + driver.name() + "/inner/ready.json", false},
        {shared.ready(), false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(app::verification::acceptedCrashReadyPath(row.path), row.accepted) << row.path;
}

} // namespace
