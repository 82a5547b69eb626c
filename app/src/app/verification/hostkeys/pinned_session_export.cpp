/*
 * The pinned-session registry export (pinned_session_export.h).
 */
#include "app/verification/hostkeys/pinned_session_export.h"

#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace app::verification {

namespace {

std::string commaJoined(std::string pins)
{
    std::ranges::replace(pins, '\n', ',');
    return pins;
}

bool singleLine(const RegistryValue &value)
{
    const auto &text = std::get<std::string>(value.data);
    return text.find_first_of("\r\n") == std::string::npos;
}

} // namespace

std::string windowsPinnedRegistry(const kit::ConnectionProfile &profile)
{
    const kit::ConnectionOptions options = profile.connectionOptions();
    std::vector<RegistryValue> values{
        {"HostName", profile.host},
        {"Protocol", std::string("ssh")},
        {"PublicKeyFile", profile.privateKeyPath},
        {"RemoteCommand", options.remoteCommand.value_or("")},
        {"SSHManualHostKeys", commaJoined(options.hostKeyPinsText.value_or(""))},
        {"UserName", profile.username},
    };
    require(std::ranges::all_of(values, singleLine), multiLineValue);
    std::ranges::stable_sort(values, {}, &RegistryValue::name);
    const bool closes = profile.closeOnExit != kit::CloseOnExit::never;
    for (auto [name, value] :
         {std::pair<const char *, std::uint32_t>{"PortNumber", static_cast<std::uint32_t>(profile.port)},
          {"CloseOnExit", closes ? 1 : 0},
          {"TryAgent", 0},
          {"NoPTY", 1}})
        values.push_back({name, value});
    return registryExport({{sessionSectionPath(pinnedSessionKey), std::move(values)}});
}

} // namespace app::verification
