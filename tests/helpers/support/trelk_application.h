/*
 * Test support for the helpers' SSH sessions: the application's side of the event channel
 * (TrelkApplication answers host-key requests, algorithm warnings and authentication prompts as
 * a test tells it while the channel is open, and keeps what it saw), the environments that turn the native requests on,
 * a key login's command line, and readers of the helper's event lines. Used with HelperProcess (trelk_harness.h).
 */
#pragma once

#include "sshd_server.h"
#include "trelk_harness.h"

#include "kit/records/transport_overrides.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trelktest {

// Every native request on, as the application launches an SSH session.
extern const HelperProcess::Environment nativeRequests;
// The native requests the application turns on for the copy helper (all but rekeying).
HelperProcess::Environment copyEnvironment();
// The native requests with this transport line.
HelperProcess::Environment nativeWith(const kit::TransportOverrides &transport);
// The environment with ZIVADURO at a storage folder made before the helper starts.
HelperProcess::Environment inStorage(HelperProcess::Environment environment, const sshtest::TempDir &storage);

struct TrelkApplication {
    kit::SSHHostKeyDecision hostKey = kit::SSHHostKeyDecision::connectOnce;
    std::optional<kit::SSHHostKeyDecision> jumpHostKey; // absent: as `hostKey`
    bool continueWarnings = true;
    // One answer per authentication request in turn, the last one for every later request; the
    // closing local prompt takes an empty Continue whatever this holds.
    std::vector<std::string> answers;
    bool cancelAuthentication = false;
    // The first authentication request cancelled, counting from 0, and every one after it.
    std::size_t cancelFrom = SIZE_MAX;

    std::vector<kit::SSHHostKeyRequest> hostKeyRequests;
    std::vector<kit::SSHAlgorithmWarning> warnings;
    std::vector<kit::SSHAuthenticationRequest> prompts;

    void operator()(const kit::HelperMessage &message, kit::HelperEventChannel &channel);

private:
    std::string nextAnswer();
    std::size_t answered_ = 0;
};

bool hasEvent(const HelperProcess &trelk, const std::string &needle);
// Every event line, one a line.
std::string events(const HelperProcess &trelk);
// How often `needle` stands in `text`, without overlaps.
std::size_t occurrences(const std::string &text, const std::string &needle);
// How many lines of `text` (each ending with a line feed) are `line` itself.
std::size_t lineCount(const std::string &text, const std::string &line);
// How many event lines are `line` itself.
std::size_t eventLines(const HelperProcess &trelk, const std::string &line);
// Empty when some event line names `cipher` with each direction's encryption and none names
// `other` so; else the directions that differ, for a test's message.
std::string cipherDifferences(const HelperProcess &trelk, const std::string &cipher,
                              const std::string &other);
std::string itemsText(const std::vector<kit::SSHDialogItem> &items);

// A command as root with the server's key, without a terminal or an agent; `extra` goes before
// the host.
std::vector<std::string> keyLoginTo(const sshtest::SshdServer &server, const std::string &command,
                                    std::vector<std::string> extra = {});

// The SHA256 fingerprint of the server's Ed25519 host key, and an order that makes it the key used.
std::string ed25519Fingerprint(const sshtest::SshdServer &server);
kit::TransportOverrides ed25519Only();
// The line re-keyed every 16 KiB of data and never by time.
kit::TransportOverrides withDataRekeys(kit::TransportOverrides transport);

} // namespace trelktest
