/*
 * The command line (see command_line.h): the option table, then the action and the rules on
 * which options go with it.
 */
#include "quorlet/command_line.h"

#include <array>
#include <charconv>
#include <set>

namespace quorlet {

namespace {

struct Parsed {
    Request request;
    std::set<std::string_view> seen;
    bool typeGiven = false, listPublic = false, listFingerprint = false;
    std::optional<std::string> digest;
};

int decimal(const std::string &text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError("-b takes a decimal number of bits");
    return value;
}

Passphrase passphraseSource(std::string_view option, const std::string &value)
{
    // A passphrase is never read from a named file: only standard input or none.
    if (value == standardInputPath)
        return Passphrase::standardInput;
    if (value == "/dev/null")
        return Passphrase::empty;
    throw UsageError(std::string(option) + " takes /dev/stdin or /dev/null");
}

Format outputFormat(const std::string &value)
{
    if (value == "private")
        return Format::qkf;
    if (value == "private-openssh-new")
        return Format::openssh;
    if (value == "public-openssh")
        return Format::publicOpenssh;
    if (value == "public")
        return Format::rfc4716;
    throw UsageError("-O takes private, private-openssh-new, public-openssh or public");
}

struct Option {
    std::string_view name;
    bool takesValue;
    void (*apply)(Parsed &, const std::string &value);
};

constexpr std::array<Option, 12> options{{
    {"-t", true,
     [](Parsed &p, const std::string &v) {
         p.typeGiven = true;
         if (v == "ed25519")
             p.request.kind = ssh::KeyKind::ed25519;
         else if (v == "rsa")
             p.request.kind = ssh::KeyKind::rsa;
         else if (v == "ecdsa")
             p.request.kind = ssh::KeyKind::ecdsa;
         else
             throw UsageError("-t takes ed25519, rsa or ecdsa");
     }},
    {"-b", true, [](Parsed &p, const std::string &v) { p.request.bits = decimal(v); }},
    {"-C", true, [](Parsed &p, const std::string &v) { p.request.comment = v; }},
    {"-o", true, [](Parsed &p, const std::string &v) { p.request.output = v; }},
    {"-O", true, [](Parsed &p, const std::string &v) { p.request.format = outputFormat(v); }},
    // Changing the passphrase: the passphrase options say everything, so it changes nothing.
    {"-P", false, [](Parsed &, const std::string &) {}},
    {"-L", false, [](Parsed &p, const std::string &) { p.listPublic = true; }},
    {"-l", false, [](Parsed &p, const std::string &) { p.listFingerprint = true; }},
    {"-E", true, [](Parsed &p, const std::string &v) { p.digest = v; }},
    {"--old-passphrase", true,
     [](Parsed &p, const std::string &v) {
         p.request.oldPassphrase = passphraseSource("--old-passphrase", v);
     }},
    {"--new-passphrase", true,
     [](Parsed &p, const std::string &v) {
         p.request.newPassphrase = passphraseSource("--new-passphrase", v);
     }},
    {"--qkf-param", true,
     [](Parsed &p, const std::string &v) {
         if (v == "version=2")
             p.request.qkfVersion = ssh::QkfVersion::legacy;
         else if (v == "version=3")
             p.request.qkfVersion = ssh::QkfVersion::current;
         else
             throw UsageError("--qkf-param takes version=2 or version=3");
     }},
}};

const Option &findOption(const std::string &name)
{
    for (const Option &option : options)
        if (option.name == name)
            return option;
    throw UsageError("unknown option " + name);
}

Action chooseAction(const Parsed &p)
{
    const Request &r = p.request;
    bool privateOut = r.format == Format::qkf || r.format == Format::openssh;
    bool publicOut = r.format == Format::publicOpenssh || r.format == Format::rfc4716;
    bool outputOnly = !p.typeGiven && r.format != Format::none;
    int chosen = int(p.typeGiven) + int(p.listPublic) + int(p.listFingerprint) + int(outputOnly);
    if (chosen != 1)
        throw UsageError("name one of -t, -L, -l or -O");
    if (p.typeGiven) {
        if (publicOut)
            throw UsageError("-t writes a private key");
        return Action::generate;
    }
    if (p.listPublic)
        return Action::publicLine;
    if (p.listFingerprint)
        return Action::fingerprint;
    return privateOut ? Action::convert : Action::exportPublic;
}

// Every option given must suit the action.
void checkOptions(const Parsed &p)
{
    const Request &r = p.request;
    Action a = r.action;
    auto only = [&](std::string_view option, bool allowed) {
        if (p.seen.count(option) && !allowed)
            throw UsageError(std::string(option) + " does not go with this operation");
    };
    bool writesKey = a == Action::generate || a == Action::convert;
    bool writesQkf = writesKey && r.format != Format::openssh;
    only("-b", a == Action::generate);
    only("-C", writesKey || a == Action::exportPublic);
    only("-o", writesKey || a == Action::exportPublic);
    only("-P", a == Action::convert || a == Action::exportPublic);
    only("-E", a == Action::fingerprint);
    only("--old-passphrase", a == Action::convert || a == Action::exportPublic);
    only("--new-passphrase", writesKey);
    only("--qkf-param", writesQkf);
    if (p.digest && *p.digest != "sha256")
        throw UsageError("-E takes sha256");
    if (a == Action::generate && r.input)
        throw UsageError("-t takes no input file");
    if (a != Action::generate && !r.input)
        throw UsageError("name the input file first");
    if (writesKey && !r.output)
        throw UsageError("a private key is written only to an -o file");
    if (r.inputIsStandardInput() &&
        (r.oldPassphrase == Passphrase::standardInput || r.newPassphrase == Passphrase::standardInput))
        throw UsageError("standard input cannot carry both the key and a passphrase");
}

} // namespace

bool Request::readsStandardInput() const
{
    return inputIsStandardInput() || oldPassphrase == Passphrase::standardInput ||
           newPassphrase == Passphrase::standardInput;
}

Request parseCommandLine(const std::vector<std::string> &arguments)
{
    Parsed p{}; // braced: gcc 12 under the sanitizers otherwise takes the input for unset
    size_t at = 0;
    if (!arguments.empty() && !arguments[0].starts_with("-"))
        p.request.input = arguments[at++];
    while (at < arguments.size()) {
        const std::string &name = arguments[at++];
        const Option &option = findOption(name);
        if (!p.seen.insert(option.name).second)
            throw UsageError(name + " is given twice");
        if (option.takesValue && at == arguments.size())
            throw UsageError(name + " needs a value");
        option.apply(p, option.takesValue ? arguments[at++] : std::string());
    }
    p.request.action = chooseAction(p);
    if (p.request.action == Action::generate && p.request.format == Format::none)
        p.request.format = Format::qkf;
    checkOptions(p);
    return p.request;
}

} // namespace quorlet
