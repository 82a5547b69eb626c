/*
 * The helpers' command-line grammar (command_line.h): one table row per switch.
 */
#include "helper/command_line.h"

#include "helper/helper_exit.h"

#include <charconv>
#include <functional>
#include <string_view>

namespace helper {

namespace {

struct Switch {
    std::string_view name;
    bool takesValue;
    std::function<void(CommandLine &, const std::string &)> apply;
};

int portNumber(const std::string &text)
{
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        throw FatalError("Invalid port number \"" + text + "\".");
    return port;
}

const std::vector<Switch> &switches()
{
    using C = CommandLine;
    static const std::vector<Switch> table{
        {"-ssh", false, [](C &c, auto &) { c.protocol = Protocol::ssh; }},
        {"-raw", false, [](C &c, auto &) { c.protocol = Protocol::raw; }},
        {"-telnet", false, [](C &c, auto &) { c.protocol = Protocol::telnet; }},
        {"-rlogin", false, [](C &c, auto &) { c.protocol = Protocol::rlogin; }},
        {"-serial", true, [](C &c, auto &v) { c.protocol = Protocol::serial, c.serialDevice = v; }},
        {"-sercfg", true, [](C &c, auto &v) { c.serialConfig = v; }},
        {"-P", true, [](C &c, auto &v) { c.port = portNumber(v); }},
        {"-4", false, [](C &c, auto &) { c.family = Family::ipv4; }},
        {"-6", false, [](C &c, auto &) { c.family = Family::ipv6; }},
        {"-A", false, [](C &c, auto &) { c.agentForwarding = true; }},
        {"-a", false, [](C &c, auto &) { c.agentForwarding = false; }},
        {"-hostkey", true, [](C &c, auto &v) { c.hostKeyPins.push_back(v); }},
        {"-L", true, [](C &c, auto &v) { c.forwardings.emplace_back("-L", v); }},
        {"-R", true, [](C &c, auto &v) { c.forwardings.emplace_back("-R", v); }},
        {"-D", true, [](C &c, auto &v) { c.forwardings.emplace_back("-D", v); }},
        {"-t", false, [](C &c, auto &) { c.allocatePty = true; }},
        {"-T", false, [](C &c, auto &) { c.allocatePty = false; }},
        {"-N", false, [](C &c, auto &) { c.noShell = true; }},
        {"-agent", false, [](C &c, auto &) { c.useAgent = true; }},
        {"-noagent", false, [](C &c, auto &) { c.useAgent = false; }},
        {"-l", true, [](C &c, auto &v) { c.user = v; }},
        {"-i", true, [](C &c, auto &v) { c.keyFile = v; }},
        {"-cert", true, [](C &c, auto &v) { c.certificateFile = v; }},
    };
    return table;
}

const Switch *findSwitch(std::string_view name)
{
    for (const auto &s : switches())
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace

CommandLine CommandLine::parse(int argc, const char *const *argv)
{
    CommandLine c;
    bool haveHost = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (haveHost) {
            // After the host only the remote command may follow, as one argument.
            if (c.remoteCommand || arg.empty() || arg[0] != ' ')
                throw FatalError("Unexpected argument \"" + arg + "\" after the host name.");
            c.remoteCommand = arg.substr(1);
            continue;
        }
        if (!arg.empty() && arg[0] == '-') {
            const Switch *s = findSwitch(arg);
            if (!s)
                throw FatalError("Unknown option \"" + arg + "\".");
            std::string value;
            if (s->takesValue) {
                if (++i >= argc)
                    throw FatalError("Option \"" + arg + "\" needs an argument.");
                value = argv[i];
            }
            s->apply(c, value);
            continue;
        }
        c.host = arg;
        haveHost = true;
    }
    if (!c.protocol)
        c.protocol = Protocol::ssh;
    if (*c.protocol == Protocol::serial) {
        if (haveHost)
            throw FatalError("A serial line takes no host name.");
    } else if (!haveHost || c.host.empty()) {
        throw FatalError("No host name was given.");
    }
    return c;
}

} // namespace helper
