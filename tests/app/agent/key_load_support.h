/*
 * What the key-loading tests share: a private agent on the real guardian and ssh-agent, keys made
 * by the built quorlet, user certificates signed by ssh-keygen, the agent's list as ssh-add -l
 * prints it, and what a load may have left in the agent folder.
 */
#pragma once

#include "agent_test_support.h"

#include "../keys/key_test_support.h"
#include "../qt_application.h"

#include "app/agent/agent_key_loader.h"
#include "app/agent/managed_agent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace agent_test {

class KeyLoadTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override { startAgent(); }
    void TearDown() override { agent.shutdown(); }

    void startAgent()
    {
        app::Task<> start = agent.start();
        ASSERT_TRUE(finish(start));
        ASSERT_TRUE(agent.running()) << agent.message();
    }

    // An Ed25519 key made by quorlet under `passphrase`.
    std::filesystem::path makeKey(const std::string &name, const std::string &passphrase = "",
                                  const std::string &comment = "user@example")
    {
        const std::filesystem::path key = files / (name + ".qkf");
        app::KeyTool::generate(key_test::quorlet, kit::KeyAlgorithm::ed25519, passphrase, key, comment,
                               kit::QKFVersion::current, 0);
        return key;
    }

    // A certificate for `key` signed by a fresh authority; `options` go to ssh-keygen as they are.
    std::filesystem::path certify(const std::filesystem::path &key, const std::string &name,
                                  const std::string &options = "-n me")
    {
        if (!std::filesystem::exists(files / "ca"))
            key_test::shellLine("ssh-keygen -q -t ed25519 -N '' -C ca -f " + key_test::quoted(files / "ca"));
        const std::filesystem::path publicFile = files / (name + ".pub");
        kit_test::writeFile(publicFile, app::KeyTool::publicKey(key_test::quorlet, key) + "\n");
        key_test::shellLine("ssh-keygen -q -s " + key_test::quoted(files / "ca") + " -I " + name + " " +
                            options + " " + key_test::quoted(publicFile));
        return files / (name + "-cert.pub");
    }

    // ssh-add -l on the private socket: one line per identity, or its "no identities" line.
    std::string listed() const
    {
        std::string output;
        test_support::run("SSH_AUTH_SOCK=" + key_test::quoted(*agent.socket()) + " ssh-add -l", &output);
        return output;
    }

    // Temporary keys, certificates and work folders a load may have left behind.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(*agent.directory())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(app::AgentKeyLoader::temporaryPrefix) ||
                name.starts_with(app::KeyTool::workFolderPrefix))
                found.push_back(name);
        }
        return found;
    }

    kit_test::TemporaryFolder files;
    app::ManagedAgent agent{builtHelperFolder};
};

} // namespace agent_test
