/*
 * The launch's helper interface, child environment and line modes (launch_environment.h). The
 * environment steps run in a fixed order so that a variable inherited from the application
 * never reaches the child unless this launch sets it again.
 */
#include "app/session/launch_environment.h"

#include <unistd.h>

namespace app {

namespace {

constexpr int modeAutomatic = 2;

bool answersSSHPrompts(const LaunchFlags &flags)
{
    return flags.nativeHostKeys || flags.nativeAuthentication || flags.nativeWarnings;
}

bool wantsAnyChannel(const LaunchFlags &flags)
{
    return flags.collectEvents || flags.nativeSerial || flags.nativeRekey || answersSSHPrompts(flags);
}

// Sets `key` to "1" when `on`, else leaves it removed.
void setFlag(Environment &environment, const char *key, bool on)
{
    environment.erase(key);
    if (on)
        environment[key] = "1";
}

} // namespace

HelperInterface HelperInterface::plan(const LaunchRequest &request, const kit::TerminalOptions &options)
{
    kit::TransportOverrides overrides = request.transportOverrides;
    if (request.flags.collectEvents || answersSSHPrompts(request.flags)) {
        const std::int64_t echo = options.value(kit::TerminalValue::localecho);
        const std::int64_t edit = options.value(kit::TerminalValue::localedit);
        if (echo != modeAutomatic || edit != modeAutomatic) {
            overrides.localEcho = echo;
            overrides.localEdit = edit;
        }
    }
    HelperInterface helper;
    helper.transportLine = overrides.encodedValue();
    const std::optional<kit::ProxyOptions> &proxy = overrides.proxy;
    if (proxy && kit::supportsAuthenticationPrompt(proxy->method))
        helper.connectionProxy = proxy;
    helper.wantsChannel = wantsAnyChannel(request.flags) || helper.transportLine.has_value();
    return helper;
}

Environment processEnvironment()
{
    Environment environment;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos)
            environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

std::vector<std::string> childEnvironment(Environment environment, const LaunchRequest &request,
                                          const HelperInterface &helper,
                                          std::optional<int> childEventDescriptor)
{
    const LaunchFlags &flags = request.flags;
    setFlag(environment, "TIDEWELL_NATIVE_REKEY", flags.nativeRekey);
    setFlag(environment, "TIDEWELL_NATIVE_SERIAL", flags.nativeSerial);
    for (const char *key : {"TIDEWELL_EVENT_FD", "TIDEWELL_NATIVE_HOSTKEYS", "TIDEWELL_NATIVE_AUTH",
                            "TIDEWELL_NATIVE_WARNINGS", "TIDEWELL_TRANSPORT_OPTIONS"})
        environment.erase(key);
    if (request.agentSocket) {
        environment["SSH_AUTH_SOCK"] = request.agentSocket->string();
        environment.erase("SSH_AGENT_PID");
    }
    if (helper.transportLine)
        environment[std::string(kit::TransportOverrides::environmentKey)] = *helper.transportLine;
    setFlag(environment, "TIDEWELL_NATIVE_HOSTKEYS", flags.nativeHostKeys);
    setFlag(environment, "TIDEWELL_NATIVE_AUTH",
            flags.nativeAuthentication || helper.connectionProxy.has_value());
    setFlag(environment, "TIDEWELL_NATIVE_WARNINGS", flags.nativeWarnings);
    if (childEventDescriptor)
        environment["TIDEWELL_EVENT_FD"] = std::to_string(*childEventDescriptor);
    // Self-verification runs keep shells from writing the user's history.
    if (environment.contains("APP_STORE"))
        environment["HISTFILE"] = "/dev/null";
    environment["TERM"] = "xterm-256color";
    environment["COLORTERM"] = "truecolor";
    // The helpers then use the item paths below ZIVADURO, which the trust stores write.
    if (flags.nativeHostKeys)
        for (const char *key : {"MORVASSHHOSTKEYS", "MORVASSHHOSTCAS", "MORVASESSIONS", "MORVARANDOMSEED"})
            environment.erase(key);
    environment["ZIVADURO"] = request.storageDirectory.string();
    environment.try_emplace("LC_CTYPE", "C.UTF-8");
    return environmentEntries(environment);
}

std::vector<std::string> environmentEntries(const Environment &environment)
{
    std::vector<std::string> entries;
    entries.reserve(environment.size());
    for (const auto &[key, value] : environment)
        entries.push_back(key + "=" + value);
    return entries;
}

LineModes lineModes(bool hasChannel, const kit::TerminalOptions &options)
{
    if (hasChannel)
        return {};
    return {int(options.value(kit::TerminalValue::localecho)),
            int(options.value(kit::TerminalValue::localedit))};
}

} // namespace app
