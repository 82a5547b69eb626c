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

// The grammars a switch belongs to; `shared` is every helper's.
enum Grammars : unsigned {
    connection = 1,
    copy = 2,
    copyFirst = 4 | copy,
    console = 8,
    shared = connection | copy | console
};

struct Switch {
    std::string_view name;
    bool takesValue;
    std::function<void(CommandLine &, const std::string &)> apply;
    unsigned grammars = shared;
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
        {"-ssh", false, [](C &c, auto &) { c.protocol = Protocol::ssh; }, connection},
        {"-raw", false, [](C &c, auto &) { c.protocol = Protocol::raw; }, connection},
        {"-telnet", false, [](C &c, auto &) { c.protocol = Protocol::telnet; }, connection},
        {"-rlogin", false, [](C &c, auto &) { c.protocol = Protocol::rlogin; }, connection},
        {"-serial", true, [](C &c, auto &v) { c.protocol = Protocol::serial, c.serialDevice = v; },
         connection},
        {"-sercfg", true, [](C &c, auto &v) { c.serialConfig = v; }, connection},
        {"-P", true, [](C &c, auto &v) { c.port = portNumber(v); }},
        {"-4", false, [](C &c, auto &) { c.family = Family::ipv4; }},
        {"-6", false, [](C &c, auto &) { c.family = Family::ipv6; }},
        {"-A", false, [](C &c, auto &) { c.agentForwarding = true; }, connection},
        {"-a", false, [](C &c, auto &) { c.agentForwarding = false; }, connection},
        {"-hostkey", true, [](C &c, auto &v) { c.hostKeyPins.push_back(v); }},
        {"-L", true, [](C &c, auto &v) { c.forwardings.emplace_back("-L", v); }, connection},
        {"-R", true, [](C &c, auto &v) { c.forwardings.emplace_back("-R", v); }, connection},
        {"-D", true, [](C &c, auto &v) { c.forwardings.emplace_back("-D", v); }, connection},
        {"-t", false, [](C &c, auto &) { c.allocatePty = true; }, connection},
        {"-T", false, [](C &c, auto &) { c.allocatePty = false; }, connection},
        {"-N", false, [](C &c, auto &) { c.noShell = true; }, connection},
        {"-agent", false, [](C &c, auto &) { c.useAgent = true; }},
        {"-noagent", false, [](C &c, auto &) { c.useAgent = false; }},
        {"-l", true, [](C &c, auto &v) { c.user = v; }},
        {"-i", true, [](C &c, auto &v) { c.keyFile = v; }},
        {"-cert", true, [](C &c, auto &v) { c.certificateFile = v; }},
        {"-sftp", false, [](C &c, auto &) { c.sftpOnly = true; }, copy},
        {"-r", false, [](C &c, auto &) { c.recursive = true; }, copy},
        {"-p", false, [](C &c, auto &) { c.preserveTimes = true; }, copy},
        {"-kestrune-sftp-resume", true, [](C &c, auto &v) { c.resumeFile = v; }, copyFirst},
        {"-kestrune-sftp-keep-partial", true, [](C &c, auto &v) { c.keepPartialFile = v; }, copyFirst},
    };
    return table;
}

unsigned grammarBit(Grammar grammar)
{
    return grammar == Grammar::connection ? Grammars::connection
           : grammar == Grammar::copy     ? Grammars::copy
                                          : Grammars::console;
}

const Switch *findSwitch(std::string_view name, Grammar grammar)
{
    for (const auto &s : switches())
        if (s.name == name && (s.grammars & grammarBit(grammar)))
            return &s;
    return nullptr;
}

// Applies the switch at argv[i] (and its value), moving i past what it took.
void applySwitch(CommandLine &c, int argc, const char *const *argv, int &i, Grammar grammar)
{
    std::string arg = argv[i];
    const Switch *s = findSwitch(arg, grammar);
    if (!s)
        throw FatalError("Unknown option \"" + arg + "\".");
    if ((s->grammars & Grammars::copyFirst) == Grammars::copyFirst && i != 1)
        throw FatalError("Option \"" + arg + "\" must come first.");
    std::string value;
    if (s->takesValue) {
        if (++i >= argc)
            throw FatalError("Option \"" + arg + "\" needs an argument.");
        value = argv[i];
    }
    s->apply(c, value);
}

// Options, then every later argument an operand: a name that begins with "-" is an operand too
// once the first operand came.
CommandLine parseCopy(int argc, const char *const *argv)
{
    CommandLine c;
    c.protocol = Protocol::ssh;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++)
        applySwitch(c, argc, argv, i, Grammar::copy);
    c.operands.assign(argv + i, argv + argc);
    if (c.resumeFile && c.keepPartialFile)
        throw FatalError("Choose either resuming or keeping a partial file, not both.");
    return c;
}

// Options, then the host as the last argument ("::1" too: it is never bracketed).
CommandLine parseConsole(int argc, const char *const *argv)
{
    CommandLine c;
    c.protocol = Protocol::ssh;
    int i = 1;
    auto lastHost = [] { return FatalError("Give the host last, after the options."); };
    for (; i < argc - 1; i++) {
        if (argv[i][0] != '-')
            throw lastHost();
        applySwitch(c, argc, argv, i, Grammar::console);
    }
    if (i != argc - 1 || argv[i][0] == '\0' || argv[i][0] == '-')
        throw lastHost();
    c.host = argv[i];
    return c;
}

} // namespace

std::vector<std::string_view> switchNames(Grammar grammar)
{
    std::vector<std::string_view> names;
    for (const auto &s : switches())
        if (s.grammars & grammarBit(grammar))
            names.push_back(s.name);
    return names;
}

CommandLine CommandLine::parse(int argc, const char *const *argv, Grammar grammar)
{
    if (grammar == Grammar::copy)
        return parseCopy(argc, argv);
    if (grammar == Grammar::console)
        return parseConsole(argc, argv);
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
            applySwitch(c, argc, argv, i, Grammar::connection);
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
