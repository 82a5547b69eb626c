/*
 * trust_export_fixtures.h.
 */
#include "trust_export_fixtures.h"

#include "../../kit/kit_test_support.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace app_test {

namespace {

const std::vector<std::pair<std::string, std::string>> keyKinds = {
    {"ed25519-1", "-t ed25519"}, {"ed25519-2", "-t ed25519"},  {"ed25519-3", "-t ed25519"},
    {"ed25519-4", "-t ed25519"}, {"ed25519-5", "-t ed25519"},  {"dsa", "-t dsa"},
    {"rsa", "-t rsa -b 2048"},   {"ecdsa", "-t ecdsa -b 256"},
};

// Made on first use and kept for the test program's life.
const kit_test::TemporaryFolder &keyFolder()
{
    static const std::unique_ptr<kit_test::TemporaryFolder> folder = [] {
        auto made = std::make_unique<kit_test::TemporaryFolder>();
        for (const auto &[name, options] : keyKinds) {
            const std::string command = "ssh-keygen -q " + options + " -N '' -C '' -f " +
                                        shellQuoted((*made / name).string()) + " </dev/null >/dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        }
        return made;
    }();
    return *folder;
}

} // namespace

std::string shellQuoted(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void writeStoredFile(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::path folder;
    for (const auto &part : file.parent_path()) {
        folder /= part;
        if (!std::filesystem::exists(folder)) {
            std::filesystem::create_directory(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        }
    }
    kit_test::writeFile(file, text);
}

std::filesystem::path testPublicKey(const std::string &name) { return keyFolder() / (name + ".pub"); }

void writeTrustExport(const std::filesystem::path &file, const std::vector<ExportedKey> &keys,
                      const std::vector<ExportedCA> &authorities)
{
    std::string command = "/usr/bin/python3 " + shellQuoted(test_support::testData() + "/trust_export.py") +
                          " " + shellQuoted(file.string());
    for (const ExportedKey &key : keys)
        command += " key " + shellQuoted(key.host) + " " + std::to_string(key.port) + " " +
                   shellQuoted(key.publicKey.string());
    for (const ExportedCA &authority : authorities)
        command += " ca " + shellQuoted(authority.name) + " " + shellQuoted(authority.publicKey.string()) +
                   " " + shellQuoted(authority.validity);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace app_test
