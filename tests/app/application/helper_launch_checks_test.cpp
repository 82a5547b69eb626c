/*
 * The key-file check the terminal, SFTP-console and transfer launchers make before anything
 * starts: a private key must be a readable absolute path of this computer. The test runs in a
 * private current folder that holds a file under an imported Windows key name, so a check that
 * looked relative to the current folder would find it.
 */
#include "app/application/helper_launch_checks.h"

#include "../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char unreadable[] = "The private-key file cannot be read. Choose an existing QKF file.";

kit::ConnectionProfile sshWithKey(std::string key)
{
    return kit::ConnectionProfile("Keyed", kit::ConnectionKind::ssh, "keyed.example.com", std::nullopt, "",
                                  std::move(key), 9600);
}

TEST(HelperLaunchChecks, APrivateKeyMustBeAReadableAbsolutePathOfThisComputer)
{
    const kit_test::TemporaryFolder folder;
    const std::filesystem::path key = folder / "id.qkf";
    kit_test::writeFile(key, "key");
    const std::string windowsName = "C:\\Keys\\fixture.qkf";
    kit_test::writeFile(folder / windowsName, "planted");
    const kit_test::CurrentFolder inFolder(folder.path());

    const struct {
        std::string key;
        std::string sentence;
    } cases[] = {
        {windowsName, unreadable}, // readable here, relative to this folder
        {"id.qkf", unreadable}, // likewise
        {"/" + key.string(), unreadable}, // "//" names a network path, though it reads here
        {(folder / "missing.qkf").string(), unreadable},
        {key.string(), kit_test::noError},
        {"", kit_test::noError},
    };
    for (const auto &[path, sentence] : cases)
        EXPECT_EQ(kit_test::profileErrorOf(
                      [&] { app::checkKeyFiles(sshWithKey(path), "/nonexistent/quorlet", unreadable); }),
                  sentence)
            << path;
}

} // namespace
