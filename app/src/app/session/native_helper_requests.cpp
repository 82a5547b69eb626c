/*
 * NativeHelperRequests (native_helper_requests.h): the acceptance rule of each message, the
 * fail-closed path, the rekey and Break rows with their results, and the three answers. Every
 * sentence the user or the event log sees is in the table at the top.
 */
#include "app/session/native_helper_requests.h"

#include "kit/base/profile_error.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace app {

namespace {

namespace text {
// Channel failures, after "Event channel error: ".
constexpr std::string_view channelError = "Event channel error: ";
constexpr std::string_view unexpectedRekeyCapability = "Unexpected SSH rekey capability";
constexpr std::string_view unexpectedRekeyResult = "Unexpected SSH rekey result";
constexpr std::string_view unexpectedSerialReady = "Unexpected serial capability";
constexpr std::string_view unexpectedBreakResult = "Unexpected serial break result";
constexpr std::string_view staleHostKey = "Unexpected or stale SSH host-key request.";
constexpr std::string_view staleAuthentication = "Unexpected or stale authentication request.";
constexpr std::string_view staleWarning = "Unexpected or stale SSH algorithm warning.";

// Accepted prompts.
constexpr std::string_view hostKeyRequested = "SSH host-key verification requested";
constexpr std::string_view jumpHostKeyRequested = "SSH jump host key verification requested";
constexpr std::string_view warningRequested = "SSH algorithm warning requested";

// Repeat key exchange.
constexpr std::string_view rekeyRequested = "Repeat key exchange requested";
constexpr std::string_view rekeyCompleted = "Repeat key exchange completed";
constexpr std::string_view rekeyLate =
    "Late key exchange result received; Restart remains required for manual retry";
constexpr std::string_view rekeyUnsupported = "Repeat Key Exchange is unavailable for this SSH connection.";
constexpr std::string_view rekeyBusy = "Key exchange is already in progress. Try again when it finishes.";
constexpr std::string_view rekeyTimedOut =
    "Key exchange result unavailable. The connection may still be negotiating; Restart before "
    "requesting another.";
constexpr std::string_view rekeyUnsent =
    "Unable to request key exchange. Restart the session before retrying.";

// Serial Break.
constexpr std::string_view breakRequested = "Serial break requested";
constexpr std::string_view breakAccepted = "Serial break accepted by driver; electrical signal not verified";
constexpr std::string_view breakFailed = "Serial break failed: ";
constexpr std::string_view breakTimedOut =
    "Serial break result unavailable. Do not assume the device received it.";
constexpr std::string_view breakUnsent = "Unable to send serial break: control channel unavailable.";

// Answers.
constexpr std::string_view hostKeyAnswered = "SSH host-key verification ";
constexpr std::string_view authenticationSent = "SSH authentication response sent";
constexpr std::string_view authenticationCancelled = "SSH authentication cancelled";
constexpr std::string_view authenticationUnanswered = "Unable to answer SSH authentication request";
constexpr std::string_view warningAccepted = "SSH algorithm warning accepted once";
constexpr std::string_view warningCancelled = "SSH algorithm warning cancelled";
constexpr std::string_view warningUnanswered = "Unable to answer SSH algorithm warning";
} // namespace text

const DeadlineCommand::Row rekeyRow{
    .frame = kit::RepeatKeyExchange::frame,
    .timeout = std::chrono::seconds(30),
    .failureClosesChannel = false,
    .requested = text::rekeyRequested,
    .timedOut = text::rekeyTimedOut,
    .unsent = text::rekeyUnsent,
    .late = text::rekeyLate,
};

// A Break whose result is unknown leaves the line in doubt: the control channel goes with it.
const DeadlineCommand::Row serialBreakRow{
    .frame = kit::SerialBreakCommand::frame,
    .timeout = std::chrono::seconds(5),
    .failureClosesChannel = true,
    .requested = text::breakRequested,
    .timedOut = text::breakTimedOut,
    .unsent = text::breakUnsent,
    .late = {},
};

DeadlineCommand::Outcome rekeyOutcome(std::uint8_t status)
{
    switch (status) {
    case 0: return {std::string(text::rekeyCompleted), false, true};
    case 1: return {std::string(text::rekeyUnsupported), true, false};
    default: return {std::string(text::rekeyBusy), true, true};
    }
}

DeadlineCommand::Outcome serialBreakOutcome(std::uint32_t errorNumber)
{
    if (errorNumber == 0)
        return {std::string(text::breakAccepted), false, true};
    const int number = int(std::min<std::uint32_t>(errorNumber, INT_MAX));
    return {std::string(text::breakFailed) + std::strerror(number) + ".", true, true};
}

std::string_view decisionText(kit::SSHHostKeyDecision decision)
{
    switch (decision) {
    case kit::SSHHostKeyDecision::cancel: return "cancelled";
    case kit::SSHHostKeyDecision::connectOnce: return "accepted once";
    case kit::SSHHostKeyDecision::trustAndConnect: return "trust requested";
    }
    return "cancelled";
}

} // namespace

// One acceptance rule per message kind; each answers the failure text or nothing.
struct NativeHelperRequests::Visitor {
    NativeHelperRequests &self;
    using Result = std::optional<std::string>;

    Result operator()(const kit::HelperMessage::Event &event) const
    {
        self.hooks_.appendEvent(event.text);
        return {};
    }
    Result operator()(const kit::HelperMessage::RekeyCapability &capability) const
    {
        if (!self.permissions_.rekey)
            return std::string(text::unexpectedRekeyCapability);
        self.apply(self.rekey_, self.rekey_.setReady(capability.status == 1));
        return {};
    }
    Result operator()(const kit::HelperMessage::RekeyResult &result) const
    {
        if (!self.permissions_.rekey || !self.rekey_.acceptsResult())
            return std::string(text::unexpectedRekeyResult);
        self.apply(self.rekey_, self.rekey_.finish(rekeyOutcome(result.status)));
        return {};
    }
    Result operator()(const kit::HelperMessage::SerialReady &) const
    {
        if (!self.permissions_.serial || self.serialBreak_.ready())
            return std::string(text::unexpectedSerialReady);
        self.apply(self.serialBreak_, self.serialBreak_.setReady(true));
        return {};
    }
    Result operator()(const kit::HelperMessage::SerialBreakResult &result) const
    {
        if (!self.permissions_.serial || !self.serialBreak_.acceptsResult())
            return std::string(text::unexpectedBreakResult);
        self.apply(self.serialBreak_, self.serialBreak_.finish(serialBreakOutcome(result.errorNumber)));
        return {};
    }
    Result operator()(const kit::SSHHostKeyRequest &request) const
    {
        const bool allowed =
            self.permissions_.hostKeys && (!request.isJumpHost || self.proxyIs(kit::ProxyMethod::sshJump));
        return self.acceptPrompt(request, request.id, allowed,
                                 request.isJumpHost ? text::jumpHostKeyRequested : text::hostKeyRequested,
                                 text::staleHostKey);
    }
    Result operator()(const kit::SSHAuthenticationRequest &request) const
    {
        using Scope = kit::SSHAuthenticationRequest::Scope;
        bool allowed = false;
        std::string_view line;
        switch (request.scope) {
        case Scope::destination:
            allowed = self.permissions_.authentication;
            line = "SSH authentication requested";
            break;
        case Scope::proxy:
            allowed = self.proxyIs(kit::ProxyMethod::http) || self.proxyIs(kit::ProxyMethod::socks5);
            line = "Proxy authentication requested";
            break;
        case Scope::jumpHost:
            allowed = self.proxyIs(kit::ProxyMethod::sshJump);
            line = "SSH jump host authentication requested";
            break;
        }
        return self.acceptPrompt(request, request.id, allowed, line, text::staleAuthentication);
    }
    Result operator()(const kit::SSHAlgorithmWarning &warning) const
    {
        const bool allowed =
            self.permissions_.warnings && (!warning.isJumpHost || self.proxyIs(kit::ProxyMethod::sshJump));
        return self.acceptPrompt(warning, warning.id, allowed, text::warningRequested, text::staleWarning);
    }
};

NativeHelperRequests::NativeHelperRequests(SessionHooks hooks, std::function<Clock::time_point()> uptime,
                                           QObject *parent)
    : QObject(parent), hooks_(std::move(hooks)), uptime_(std::move(uptime)), rekey_(rekeyRow),
      serialBreak_(serialBreakRow)
{
}

void NativeHelperRequests::begin(std::optional<kit::HelperEventChannel> channel,
                                 NativePermissions permissions)
{
    channel_ = std::move(channel);
    permissions_ = std::move(permissions);
    lastSSHRequestID_ = 0;
    dropPrompts();
    cancelledSSHDialog_ = false;
    apply(rekey_, rekey_.reset());
    apply(serialBreak_, serialBreak_.reset());
}

void NativeHelperRequests::tick()
{
    if (channel_) {
        std::vector<kit::HelperMessage> messages;
        try {
            messages = channel_->poll();
        } catch (const kit::ProfileError &error) {
            failChannel(error.message());
            return;
        }
        for (const kit::HelperMessage &message : messages) {
            if (const std::optional<std::string> reason = handle(message)) {
                // The rest of this poll is dropped with the channel.
                failChannel(*reason);
                return;
            }
        }
    }
    checkDeadlines();
    if (channel_ && !channelOpen() && promptPending()) {
        // A prompt that can no longer be answered ends the connection: by the helper's own end,
        // whose reason its terminal shows, or by a stop once the grace has passed.
        setPrompt({});
        helperEndDeadline_ = uptime_() + helperEndGrace;
    }
    stopUnlessHelperEnded();
}

void NativeHelperRequests::stopUnlessHelperEnded()
{
    if (!helperEndDeadline_ || uptime_() < *helperEndDeadline_)
        return;
    helperEndDeadline_.reset();
    if (!hooks_.helperEnded())
        hooks_.stopSession();
}

std::optional<std::string> NativeHelperRequests::handle(const kit::HelperMessage &message)
{
    return std::visit(Visitor{*this}, message.value);
}

std::optional<std::string> NativeHelperRequests::acceptPrompt(Prompt prompt, std::uint32_t id, bool allowed,
                                                              std::string_view logLine,
                                                              std::string_view refusal)
{
    if (!allowed || promptPending() || id <= lastSSHRequestID_)
        return std::string(refusal);
    lastSSHRequestID_ = id;
    setPrompt(std::move(prompt));
    hooks_.appendEvent(logLine);
    return std::nullopt;
}

void NativeHelperRequests::failChannel(std::string_view reason)
{
    closeChannel();
    setPrompt({});
    hooks_.appendEvent(std::string(text::channelError) + std::string(reason));
    // A session whose SSH prompts the application answers, a connection proxy's included, must
    // not go on after its channel broke the rules.
    if (permissions_.hostKeys || permissions_.authentication || permissions_.warnings ||
        permissions_.connectionProxy)
        hooks_.stopSession();
}

void NativeHelperRequests::checkDeadlines()
{
    apply(rekey_, rekey_.check(uptime_(), channelOpen()));
    apply(serialBreak_, serialBreak_.check(uptime_(), channelOpen()));
}

void NativeHelperRequests::apply(const DeadlineCommand &command, DeadlineCommand::Effect effect)
{
    if (effect.closeChannel)
        closeChannel();
    if (effect.changed) {
        if (&command == &rekey_)
            emit rekeyChanged();
        else
            emit serialBreakChanged();
    }
    if (!effect.event.empty())
        hooks_.appendEvent(effect.event);
}

void NativeHelperRequests::resetForStop()
{
    apply(rekey_, rekey_.stop());
    apply(serialBreak_, serialBreak_.stop());
    dropPrompts();
}

void NativeHelperRequests::closeChannel()
{
    if (channel_)
        channel_->close();
}

void NativeHelperRequests::dropPrompts()
{
    setPrompt({});
    helperEndDeadline_.reset();
}

bool NativeHelperRequests::proxyIs(kit::ProxyMethod method) const
{
    return permissions_.connectionProxy && permissions_.connectionProxy->method == method;
}

bool NativeHelperRequests::canRepeatKeyExchange() const
{
    return hooks_.isRunning() && permissions_.rekey && rekey_.canSend() && !promptPending() && channelOpen();
}

bool NativeHelperRequests::canSendBreak() const
{
    return hooks_.isRunning() && permissions_.serial && serialBreak_.canSend() && channelOpen();
}

std::optional<std::string> NativeHelperRequests::send(kit::ByteView frame)
{
    try {
        channel_->respond(frame);
    } catch (const kit::ProfileError &error) {
        return error.message();
    }
    return std::nullopt;
}

bool NativeHelperRequests::sendCommand(DeadlineCommand &command)
{
    if (send(command.row().frame)) {
        apply(command, command.unsent());
        return false;
    }
    apply(command, command.sent(uptime_()));
    return true;
}

bool NativeHelperRequests::repeatKeyExchange() { return canRepeatKeyExchange() && sendCommand(rekey_); }

bool NativeHelperRequests::sendBreak() { return canSendBreak() && sendCommand(serialBreak_); }

bool NativeHelperRequests::answered(std::optional<std::string> failure, std::string_view sentLine,
                                    std::string_view failureLine)
{
    setPrompt({});
    if (!failure) {
        hooks_.appendEvent(sentLine);
        return true;
    }
    closeChannel();
    hooks_.appendEvent(failureLine);
    hooks_.stopSession();
    return false;
}

bool NativeHelperRequests::respondToHostKey(std::uint32_t id, kit::SSHHostKeyDecision decision)
{
    const kit::SSHHostKeyRequest *request = hostKeyRequest();
    if (!request || request->id != id || !channel_)
        return false;
    if (decision == kit::SSHHostKeyDecision::cancel)
        cancelledSSHDialog_ = true;
    const std::optional<std::string> failure = send(request->response(decision));
    const std::string sent = std::string(text::hostKeyAnswered) + std::string(decisionText(decision));
    // A failed host-key reply is logged with its own text.
    return answered(failure, sent, failure.value_or(""));
}

bool NativeHelperRequests::respondToAuthentication(std::uint32_t id,
                                                   std::optional<std::span<const std::string>> values)
{
    const kit::SSHAuthenticationRequest *request = authenticationRequest();
    if (!request || request->id != id || !channel_)
        return false;
    if (!values)
        cancelledSSHDialog_ = true;
    std::optional<std::string> failure;
    try {
        failure = send(request->response(values));
    } catch (const kit::ProfileError &error) {
        failure = error.message();
    }
    return answered(failure, values ? text::authenticationSent : text::authenticationCancelled,
                    text::authenticationUnanswered);
}

bool NativeHelperRequests::respondToAlgorithmWarning(std::uint32_t id, bool proceed)
{
    const kit::SSHAlgorithmWarning *warning = algorithmWarning();
    if (!warning || warning->id != id || !channel_)
        return false;
    if (!proceed)
        cancelledSSHDialog_ = true;
    return answered(send(warning->response(proceed)),
                    proceed ? text::warningAccepted : text::warningCancelled, text::warningUnanswered);
}

const kit::SSHHostKeyRequest *NativeHelperRequests::hostKeyRequest() const
{
    return std::get_if<kit::SSHHostKeyRequest>(&prompt_);
}

const kit::SSHAuthenticationRequest *NativeHelperRequests::authenticationRequest() const
{
    return std::get_if<kit::SSHAuthenticationRequest>(&prompt_);
}

const kit::SSHAlgorithmWarning *NativeHelperRequests::algorithmWarning() const
{
    return std::get_if<kit::SSHAlgorithmWarning>(&prompt_);
}

void NativeHelperRequests::setPrompt(Prompt prompt)
{
    if (!promptPending() && std::holds_alternative<std::monostate>(prompt))
        return;
    prompt_ = std::move(prompt);
    emit promptChanged();
}

} // namespace app
