/*
 * The live authentication fixture and its sheets (live_authentication_fixture.h).
 */
#include "app/verification/forwarding/live_authentication_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"

#include "kit/base/profile_error.h"

#include <algorithm>

namespace app::verification {

namespace {

// 4095 bytes are read, 4096 are refused.
constexpr std::size_t fixtureLimit = 4095;

const PrivateFixtureRefusals refusals{
    "Missing private authentication fixture",
    "Authentication fixture must use private temporary storage",
    "Invalid authentication fixture",
};

} // namespace

LiveAuthenticationMode liveAuthenticationMode(const std::optional<std::string> &authentication)
{
    if (authentication == "keyboard-interactive")
        return LiveAuthenticationMode::keyboardInteractive;
    if (authentication == "encrypted-key")
        return LiveAuthenticationMode::encryptedKey;
    return LiveAuthenticationMode::password;
}

LiveAuthenticationFixture readLiveAuthenticationFixture()
{
    const PrivateFixture fixture =
        readPrivateFixture("APP_AUTH_FIXTURE_INFO", kHostKeysFixturePrefix, fixtureLimit, refusals);
    LiveAuthenticationFixture live{loginMembersOf(fixture, "Invalid fixture port")};
    live.mode = liveAuthenticationMode(fixture.file.fields().ifPresent<std::string>("authentication"));
    if (live.mode == LiveAuthenticationMode::encryptedKey &&
        !liesDirectlyIn(live.privateKeyPath, fixture.folder))
        throw kit::ProfileError("Encrypted fixture key must stay in private temporary storage");
    return live;
}

LiveAuthenticationStep liveAuthenticationStep(LiveAuthenticationMode mode, int step)
{
    using Mode = LiveAuthenticationMode;
    if (step == 0)
        return {true, false, {kFixtureUser}, {true}};
    if (step == 1 && mode == Mode::keyboardInteractive)
        return {true, true, {kKeyboardAnswer, kAuthenticationPassword}, {true, false}};
    if (step == 1 && mode == Mode::password)
        return {true, false, {kAuthenticationPassword}, {false}};
    if (step == 1 && mode == Mode::encryptedKey)
        return {false, false, {kEncryptedKeyPassphrase}, {false}};
    if (step == 2 && mode == Mode::keyboardInteractive)
        return {true, true, {}, {}};
    return {false, false, {""}, {false}};
}

bool matchesStep(const kit::SSHAuthenticationRequest &request, const LiveAuthenticationStep &step)
{
    return request.toServer == step.toServer && request.fromServer == step.fromServer &&
           std::equal(request.prompts.begin(), request.prompts.end(), step.echo.begin(), step.echo.end(),
                      [](const kit::SSHAuthenticationRequest::Prompt &prompt, bool echo) {
                          return prompt.echo == echo;
                      });
}

std::vector<std::string> liveAuthenticationSecrets()
{
    return {kAuthenticationPassword, kEncryptedKeyPassphrase};
}

} // namespace app::verification
