/*
 * The guardian's command line and folder checks: "--version", then one table of command lines
 * and folders that must be refused with status 2 before any agent exists and without touching
 * any folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../shared/temp_dir.h"
#include "support/guardian_process.h"
#include "tidewell/agent_folder.h"
#include "../shared/test_paths.h"

namespace guardian_test {
namespace {

TEST(GuardianCommandLineTest, VersionAloneIsPrinted)
{
    std::string output;
    EXPECT_EQ(test_support::run(test_support::builtGuardian() + " --version", &output), 0);
    EXPECT_EQ(output, "Kestrune private-agent guardian 1\n");
}

// The folders of one refused case: a valid agent folder, and any others the case makes.
class Scene {
public:
    ~Scene()
    {
        for (const std::string &link : links_)
            unlink(link.c_str());
    }
    const AgentFolder &valid() const { return valid_; }
    std::string makeLink(const std::string &target)
    {
        std::string link = tidewell::kAgentFolderPrefix + newUuid();
        EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0);
        links_.push_back(link);
        return link;
    }
    std::string makeFolder(const std::string &path)
    {
        others_.push_back(std::make_unique<AgentFolder>(path));
        return path;
    }
    std::vector<std::string> folders() const
    {
        std::vector<std::string> paths = {valid_.path()};
        for (const auto &other : others_)
            paths.push_back(other->path());
        paths.insert(paths.end(), links_.begin(), links_.end());
        return paths;
    }
    std::string listing() const
    {
        std::string all;
        for (const std::string &path : folders())
            all += folderListing(path);
        return all;
    }

private:
    AgentFolder valid_;
    std::vector<std::unique_ptr<AgentFolder>> others_;
    std::vector<std::string> links_;
};

std::string uuidWith(const std::string &uuid, size_t length)
{
    std::string s = uuid;
    s.resize(length, 'A');
    return s;
}

struct RefusedCase {
    const char *what;
    std::function<std::vector<std::string>(Scene &)> arguments;
};

const RefusedCase kRefused[] = {
    {"no argument", [](Scene &) { return std::vector<std::string>{}; }},
    {"--version followed by an option",
     [](Scene &) {
         return std::vector<std::string>{"--version", "--native-confirmation"};
     }},
    {"--version after the folder",
     [](Scene &s) {
         return std::vector<std::string>{s.valid().path(), "--version"};
     }},
    {"four arguments",
     [](Scene &s) {
         return std::vector<std::string>{s.valid().path(), "--native-confirmation",
                                         "--allow-unlimited-lifetime", "--native-confirmation"};
     }},
    {"an unknown option",
     [](Scene &s) {
         return std::vector<std::string>{s.valid().path(), "--verbose"};
     }},
    {"--native-confirmation twice",
     [](Scene &s) {
         return std::vector<std::string>{s.valid().path(), "--native-confirmation", "--native-confirmation"};
     }},
    {"--allow-unlimited-lifetime twice",
     [](Scene &s) {
         return std::vector<std::string>{s.valid().path(), "--allow-unlimited-lifetime",
                                         "--allow-unlimited-lifetime"};
     }},
    {"an underscore for a hyphen",
     [](Scene &s) {
         std::string uuid = newUuid();
         uuid[13] = '_';
         return std::vector<std::string>{s.makeFolder(tidewell::kAgentFolderPrefix + uuid)};
     }},
    {"35 characters",
     [](Scene &s) {
         return std::vector<std::string>{
             s.makeFolder(tidewell::kAgentFolderPrefix + uuidWith(newUuid(), 35))};
     }},
    {"37 characters",
     [](Scene &s) {
         return std::vector<std::string>{
             s.makeFolder(tidewell::kAgentFolderPrefix + uuidWith(newUuid(), 37))};
     }},
    {"a trailing slash", [](Scene &s) { return std::vector<std::string>{s.valid().path() + "/"}; }},
    {"another prefix",
     [](Scene &s) { return std::vector<std::string>{s.makeFolder("/tmp/tidewell-agent2-" + newUuid())}; }},
    {"a folder that does not exist",
     [](Scene &) { return std::vector<std::string>{tidewell::kAgentFolderPrefix + newUuid()}; }},
    {"mode 0755",
     [](Scene &s) {
         chmod(s.valid().path().c_str(), 0755);
         return std::vector<std::string>{s.valid().path()};
     }},
    {"mode 0600",
     [](Scene &s) {
         chmod(s.valid().path().c_str(), 0600);
         return std::vector<std::string>{s.valid().path()};
     }},
    {"another owner",
     [](Scene &s) {
         EXPECT_EQ(chown(s.valid().path().c_str(), anotherUser(), static_cast<gid_t>(-1)), 0);
         return std::vector<std::string>{s.valid().path()};
     }},
    {"a symbolic link to a valid folder",
     [](Scene &s) { return std::vector<std::string>{s.makeLink(s.valid().path())}; }},
    {"an existing agent.sock",
     [](Scene &s) {
         test_support::writeFile(s.valid().socket(), "");
         return std::vector<std::string>{s.valid().path(), "--native-confirmation"};
     }},
    {"a dangling agent.sock",
     [](Scene &s) {
         EXPECT_EQ(symlink("/nonexistent/agent.sock", s.valid().socket().c_str()), 0);
         return std::vector<std::string>{s.valid().path()};
     }},
};

TEST(GuardianCommandLineTest, RefusedCommandLinesAndFoldersStartNothing)
{
    for (const RefusedCase &c : kRefused) {
        SCOPED_TRACE(c.what);
        Scene scene;
        std::vector<std::string> arguments = c.arguments(scene);
        std::string before = scene.listing();
        GuardianProcess guardian({.arguments = arguments});
        EXPECT_EQ(exitCode(guardian.waitExit()), 2);
        for (const std::string &folder : scene.folders())
            EXPECT_TRUE(processesMentioning(folder).empty());
        EXPECT_EQ(scene.listing(), before);
    }
}

} // namespace
} // namespace guardian_test
