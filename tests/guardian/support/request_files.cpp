/*
 * Request and reply files for the guardian tests (see request_files.h).
 */
#include "request_files.h"

#include <stdio.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "../../shared/temp_dir.h"

namespace guardian_test {

std::string waitForRequest(const AgentFolder &folder)
{
    std::string found;
    waitUntil([&] {
        for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().extension() == ".request")
                found = entry.path().filename();
        return !found.empty();
    });
    return found;
}

std::string replyName(const std::string &request)
{
    return request.substr(0, request.size() - std::string(".request").size()) + ".reply";
}

void placeReply(const AgentFolder &folder, const std::string &request, const std::string &bytes, mode_t mode)
{
    test_support::TempDir staging;
    test_support::writeFile(staging.file("reply"), bytes);
    ASSERT_EQ(chmod(staging.file("reply").c_str(), mode), 0);
    ASSERT_EQ(rename(staging.file("reply").c_str(), folder.file(replyName(request)).c_str()), 0);
}

} // namespace guardian_test
