/*
 * The application's side of trelk's SSH requests (trelk_application.h).
 */
#include "trelk_application.h"

#include <span>
#include <sstream>
#include <variant>

namespace trelktest {

namespace {

// Some event line names `cipher` with this direction's ("outbound", "inbound") encryption.
bool encryptionInitialised(const HelperProcess &trelk, const std::string &cipher,
                           const std::string &direction)
{
    std::istringstream lines(events(trelk));
    for (std::string line; std::getline(lines, line);)
        if (line.find(cipher) != std::string::npos &&
            line.find(direction + " encryption") != std::string::npos)
            return true;
    return false;
}

} // namespace

const HelperProcess::Environment nativeRequests{{"TIDEWELL_NATIVE_HOSTKEYS", "1"},
                                                {"TIDEWELL_NATIVE_AUTH", "1"},
                                                {"TIDEWELL_NATIVE_WARNINGS", "1"},
                                                {"TIDEWELL_NATIVE_REKEY", "1"}};

HelperProcess::Environment copyEnvironment()
{
    HelperProcess::Environment env = nativeRequests;
    env.erase("TIDEWELL_NATIVE_REKEY");
    return env;
}

HelperProcess::Environment nativeWith(const kit::TransportOverrides &transport)
{
    HelperProcess::Environment env = nativeRequests;
    env["TIDEWELL_TRANSPORT_OPTIONS"] = *transport.encodedValue();
    return env;
}

HelperProcess::Environment inStorage(HelperProcess::Environment environment, const sshtest::TempDir &storage)
{
    environment["ZIVADURO"] = storage.path();
    return environment;
}

std::string TrelkApplication::nextAnswer()
{
    if (answers.empty())
        return "";
    return answers[std::min(answered_++, answers.size() - 1)];
}

void TrelkApplication::operator()(const kit::HelperMessage &message, kit::HelperEventChannel &channel)
{
    // A request read together with the channel's end goes unanswered, as the application drops a
    // prompt whose channel has closed: the helper withdrew it.
    const auto respond = [&channel](const common::SecretBytes &frame) {
        if (channel.parent() >= 0)
            channel.respond(frame);
    };
    if (auto *r = std::get_if<kit::SSHHostKeyRequest>(&message.value)) {
        hostKeyRequests.push_back(*r);
        respond(r->response(r->isJumpHost ? jumpHostKey.value_or(hostKey) : hostKey));
    } else if (auto *w = std::get_if<kit::SSHAlgorithmWarning>(&message.value)) {
        warnings.push_back(*w);
        respond(w->response(continueWarnings));
    } else if (auto *a = std::get_if<kit::SSHAuthenticationRequest>(&message.value)) {
        prompts.push_back(*a);
        if (cancelAuthentication || prompts.size() > cancelFrom) {
            respond(a->response(std::nullopt));
            return;
        }
        bool closing = !a->toServer && !a->fromServer && a->prompts.size() == 1 && !a->prompts[0].echo &&
                       a->name == "Access granted";
        std::vector<std::string> given(a->prompts.size(), closing ? "" : nextAnswer());
        respond(a->response(std::span<const std::string>(given)));
    }
}

bool hasEvent(const HelperProcess &trelk, const std::string &needle)
{
    return events(trelk).find(needle) != std::string::npos;
}

std::string events(const HelperProcess &trelk)
{
    std::string text;
    for (const auto &m : trelk.messages())
        if (auto *e = std::get_if<kit::HelperMessage::Event>(&m.value))
            text += e->text + "\n";
    return text;
}

std::size_t occurrences(const std::string &text, const std::string &needle)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        count++;
    return count;
}

std::size_t lineCount(const std::string &text, const std::string &line)
{
    std::size_t count = 0;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        count += text.compare(start, end - start, line) == 0;
    return count;
}

std::size_t eventLines(const HelperProcess &trelk, const std::string &line)
{
    return lineCount(events(trelk), line);
}

std::string cipherDifferences(const HelperProcess &trelk, const std::string &cipher, const std::string &other)
{
    std::string differences;
    for (const std::string direction : {"outbound", "inbound"}) {
        if (!encryptionInitialised(trelk, cipher, direction))
            differences += cipher + " not " + direction + "; ";
        if (encryptionInitialised(trelk, other, direction))
            differences += other + " " + direction + "; ";
    }
    return differences;
}

std::string itemsText(const std::vector<kit::SSHDialogItem> &items)
{
    std::string text;
    for (const auto &item : items)
        text += item.text + "\n";
    return text;
}

std::vector<std::string> keyLoginTo(const sshtest::SshdServer &server, const std::string &command,
                                    std::vector<std::string> extra)
{
    std::vector<std::string> args{"-ssh", "-P", std::to_string(server.port()), "-T", "-noagent", "-l",
                                  "root", "-i", server.userKeyPath()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("127.0.0.1");
    args.push_back(" " + command);
    return args;
}

std::string ed25519Fingerprint(const sshtest::SshdServer &server)
{
    std::string out;
    sshtest::run("ssh-keygen -l -E sha256 -f " + server.dir().file("host_ed25519.pub") + " | cut -d' ' -f2",
                 &out);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

kit::TransportOverrides ed25519Only()
{
    kit::TransportOverrides t;
    t.sshHostKeyOrder = std::vector<std::string>{"ed25519", "WARN", "rsa", "ed448", "ecdsa", "dsa"};
    return t;
}

kit::TransportOverrides withDataRekeys(kit::TransportOverrides transport)
{
    transport.sshRekeyMinutes = "0";
    transport.sshRekeyData = "16K";
    return transport;
}

} // namespace trelktest
