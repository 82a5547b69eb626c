/*
 * What the key tool's tests share: the built generator, shell commands for ssh-keygen as the
 * oracle, user certificates that ssh-keygen signs, and the work-folder entries a call may have
 * left in a folder.
 */
#pragma once

#include "app/keys/key_tool.h"

#include "../../shared/built_programs.h"
#include "../../shared/run_command.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace key_test {

inline const std::filesystem::path quorlet =
    test_support::builtPath(test_support::binaryDir() + "/libexec/kestrune/quorlet");

// A command's standard output without its final line feeds; the command must succeed.
inline std::string shellLine(const std::string &command)
{
    std::string output;
    EXPECT_EQ(test_support::run(command, &output), 0) << command << "\n" << output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

inline std::string quoted(const std::filesystem::path &path) { return "'" + path.string() + "'"; }

// Names in the folder that begin with the work-folder prefix.
inline std::vector<std::string> workFolders(const std::filesystem::path &folder)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(app::KeyTool::workFolderPrefix))
            found.push_back(entry.path().filename().string());
    return found;
}

// The type and key material of an authorized_keys line, without its comment.
inline std::string keyPart(const std::string &line)
{
    return line.substr(0, line.find(' ', line.find(' ') + 1));
}

// An Ed25519 certificate authority made by ssh-keygen: the private file "ca" in the folder.
inline std::filesystem::path certificateAuthority(const std::filesystem::path &folder)
{
    shellLine("ssh-keygen -q -t ed25519 -N '' -C ca -f " + quoted(folder / "ca"));
    return folder / "ca";
}

// A user certificate, "<name>-cert.pub" beside the authority, for the public key of `keyFile`;
// `validity` as ssh-keygen -V takes it, `extra` further ssh-keygen options ("-h": a host's).
inline std::filesystem::path signedCertificate(const std::filesystem::path &authority,
                                               const std::filesystem::path &keyFile, const std::string &name,
                                               const std::string &validity, const std::string &extra = "")
{
    const std::filesystem::path folder = authority.parent_path();
    const std::filesystem::path publicFile = folder / (name + ".pub");
    std::ofstream(publicFile) << app::KeyTool::publicKey(quorlet, keyFile) << "\n";
    shellLine("ssh-keygen -q -s " + quoted(authority) + " -I " + name + " -n me -V " + validity + " " +
              extra + " " + quoted(publicFile));
    return folder / (name + "-cert.pub");
}

} // namespace key_test
