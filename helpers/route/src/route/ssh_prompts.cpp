/*
 * The SSH login's prompts, natively or on the terminal (ssh_prompts.h).
 */
#include "route/ssh_prompts.h"

#include "helper/terminal_output.h"

#include "bytes/secret_bytes.h"
#include "kit/text/display_text.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace route {

namespace {

// At most `limit` bytes, cut where a UTF-8 character starts.
std::string cut(std::string text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        end--;
    text.resize(end);
    return text;
}

std::string channelText(const std::string &text)
{
    return cut(kit::safeSSHDisplayText(text), kit::SSHAuthenticationRequest::maximumTextBytes);
}

// Each text may be long on its own, but the whole request is one frame: the texts share what the
// fixed fields leave of it. Texts shorter than an even share stay whole; the rest split the room
// they leave evenly, so every prompt keeps its start.
void shareFrame(kit::SSHAuthenticationRequest &request)
{
    std::vector<std::string *> texts{&request.name, &request.instruction};
    for (auto &prompt : request.prompts)
        texts.push_back(&prompt.text);
    std::size_t textBytes = 0;
    for (const std::string *text : texts)
        textBytes += text->size();
    kit::SSHAuthenticationRequest empty = request;
    empty.name.clear();
    empty.instruction.clear();
    for (auto &prompt : empty.prompts)
        prompt.text.clear();
    std::size_t room = kit::maximumHelperPayload - (empty.frame().size() - kit::helperFrameHeaderSize);
    if (textBytes <= room)
        return;
    std::sort(texts.begin(), texts.end(), [](auto *a, auto *b) { return a->size() < b->size(); });
    std::size_t left = texts.size();
    for (std::string *text : texts) {
        *text = cut(std::move(*text), room / left);
        room -= text->size();
        --left;
    }
}

} // namespace

kit::SSHAuthenticationRequest channelRequest(const ssh::PromptRequest &request,
                                             kit::SSHAuthenticationRequest::Scope scope)
{
    kit::SSHAuthenticationRequest out;
    out.scope = scope;
    out.toServer = request.toServer;
    out.fromServer = request.fromServer;
    out.utf8 = true;
    out.name = channelText(request.name);
    out.instruction = channelText(request.instruction);
    for (const ssh::Prompt &prompt : request.prompts) {
        if (out.prompts.size() == kit::SSHAuthenticationRequest::maximumPrompts)
            break;
        out.prompts.push_back({channelText(prompt.text), prompt.echo});
    }
    shareFrame(out);
    return out;
}

ssh::PromptAnswers SshPrompter::ask(const ssh::PromptRequest &request)
{
    ssh::PromptAnswers answers = native() ? askNatively(request) : askOnTerminal(request);
    if (answers && answers->size() != request.prompts.size())
        answers.reset(); // a prompt beyond the channel's limit went unanswered
    if (answers)
        answered_ = true;
    return answers;
}

ssh::PromptAnswers SshPrompter::askNatively(const ssh::PromptRequest &request)
{
    return events_.askAuthentication(channelRequest(request, scope_));
}

ssh::PromptAnswers SshPrompter::askOnTerminal(const ssh::PromptRequest &request)
{
    std::string heading;
    for (const std::string *text : {&request.name, &request.instruction})
        if (!text->empty())
            heading += kit::safeSSHDisplayText(*text) + "\r\n";
    if (!heading.empty())
        helper::writeToTerminal(heading);
    std::vector<ssh::SecretBytes> out;
    for (const ssh::Prompt &prompt : request.prompts) {
        std::optional<ssh::SecretBytes> line =
            readTerminalSecret(kit::safeSSHDisplayText(prompt.text), prompt.echo);
        if (!line)
            return std::nullopt;
        out.push_back(std::move(*line));
    }
    return out;
}

std::optional<std::string> SshPrompter::readTerminalLine(const std::string &text, bool echo)
{
    std::optional<ssh::SecretBytes> line = readTerminalSecret(text, echo);
    if (!line)
        return std::nullopt;
    return std::string(ssh::asText(line->view()));
}

// The answer goes into one wiped buffer sized for the longest answer up front: a growing
// string would leave unwiped copies of what was typed behind in freed memory.
std::optional<ssh::SecretBytes> SshPrompter::readTerminalSecret(const std::string &text, bool echo)
{
    constexpr std::size_t limit = kit::SSHAuthenticationRequest::maximumAnswerBytes;
    const helper::EventClient::TerminalQuestion asking(events_);
    helper::writeToTerminal(text);
    ssh::SecretBytes buffer(limit);
    std::size_t length = 0;
    enum class State { reading, done, cancelled } state = State::reading;
    const helper::Registration typed = loop_.watch(STDIN_FILENO, POLLIN, [&](short) {
        char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0 || c == 3 || c == 4) {
            state = State::cancelled;
        } else if (c == '\r' || c == '\n') {
            state = State::done;
        } else if (c == 0x7F || c == 0x08) {
            if (length > 0) {
                buffer[--length] = 0;
                if (echo)
                    helper::writeToTerminal("\b \b");
            }
        } else if (length < limit) {
            buffer[length++] = static_cast<std::uint8_t>(c);
            if (echo)
                helper::writeToTerminal(std::string(1, c));
        }
        c = 0;
    });
    loop_.runUntil([&] {
        events_.throwIfWithdrawn();
        return state != State::reading;
    });
    helper::writeToTerminal("\r\n");
    if (state == State::cancelled)
        return std::nullopt;
    return ssh::SecretBytes(buffer.view().first(length));
}

} // namespace route
