/*
 * AgentKeyLoader: one key file, and optionally its OpenSSH user certificate, into the private
 * agent. The key tool writes an unencrypted OpenSSH copy of the key into the agent's own 0700
 * folder, the certificate goes beside it, ssh-add hands both to the agent, and both files are
 * removed again whatever happens. The user's files are only read. Synchronous: it blocks while
 * its children run, so ManagedAgent calls it on a worker thread, one file at a time.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct AgentKeyLoader {
    AgentKeyLoader() = delete;

    // The temporary key is this prefix, a fresh upper-case UUID and ".key"; its certificate is
    // the key's name with certificateSuffix appended, as ssh-add looks for it.
    static constexpr std::string_view temporaryPrefix = "loading-";
    static constexpr std::string_view certificateSuffix = "-cert.pub";
    // The comment a key loaded with confirmation carries in the agent.
    static constexpr const char *confirmationComment = "Kestrune confirmation key";
    static constexpr std::size_t certificateBlobLimit = 16384;

    static constexpr const char *certificateBlobSentence =
        "Use an agent certificate with a public blob of at most 16 KiB.";
    static constexpr const char *pairFailedSentence =
        "Unable to finish loading the key/certificate pair. Either form may already be present; "
        "Refresh and inspect this agent.";
    static constexpr const char *keyFailedSentence =
        "Unable to load the key into the Kestrune agent. Check its lock state and key format.";
    static constexpr const char *certificateMissingSentence =
        "The certificate identity was not loaded. The plain key may already be present; Refresh "
        "to inspect this agent.";

    // Loads `source` (decrypted with `passphrase`) into the agent at `socket` for `lifetime`
    // seconds (none: no expiry of its own), with confirmation of every use when `confirm` is set
    // and with `certificateFile` when one is given. Every failure is thrown: a ProfileError with
    // its sentence, or the platform's std::system_error.
    static void add(const std::filesystem::path &source, std::string_view passphrase,
                    std::optional<std::int64_t> lifetime, const std::filesystem::path &socket,
                    const std::filesystem::path &directory, const std::filesystem::path &quorlet,
                    bool confirm, const std::optional<std::filesystem::path> &certificateFile);

    // ssh-add's arguments for the temporary key file.
    static std::vector<std::string> sshAddArguments(bool certificate, bool confirm,
                                                    std::optional<std::int64_t> lifetime,
                                                    const std::filesystem::path &key);
};

// The ssh-add that loads keys: /usr/bin/ssh-add. Defined alone in ssh_add_program.cpp, so that
// the test program can link its own definition in its place; the application has no other way
// to run a different program.
std::filesystem::path sshAddProgram();

} // namespace app
