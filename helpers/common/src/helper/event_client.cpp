/*
 * The helper's event-channel client (event_client.h).
 */
#include "helper/event_client.h"

#include "helper/helper_exit.h"
#include "kit/base/profile_error.h"
#include "kit/channel/helper_channel_sentences.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>
#include <variant>

namespace helper {

namespace {

// Frames waiting past this hold the sources of event lines (backlogged()). One turn of the loop
// adds no more than what a turn reads from the SSH peer can make, far below the ceilings.
constexpr std::size_t backlogMark = 256 * 1024;
// Event lines stop here, leaving the rest of the channel's ceiling to requests and replies, which
// are never dropped.
constexpr std::size_t lineCeiling = kit::HelperChannelEnd::maximumPendingOutput - 1024 * 1024;
// An application closes its side soon after it sees ours end; one that does not leaves its late
// answer unread after this.
constexpr std::chrono::milliseconds lateAnswerBound{1000};

} // namespace

EventClient::EventClient(EventLoop &loop, std::optional<int> descriptor, NativeFlags native,
                         const TerminalOutput *terminal)
    : loop_(loop), native_(native), terminal_(terminal)
{
    if (!descriptor)
        return;
    channel_ = std::make_unique<kit::HelperChannelEnd>(*descriptor);
    watched_ = loop_.watch(channel_->descriptor(), POLLIN, [this](short revents) { service(revents); });
}

EventClient::~EventClient()
{
    takeLateAnswers();
    closeChannel();
}

bool EventClient::hasChannel() const { return channel_ && channel_->isOpen(); }

bool EventClient::backlogged() const { return hasChannel() && channel_->pendingOutputSize() >= backlogMark; }

bool EventClient::linesHeld() const { return backlogged() || (terminal_ && terminal_->linesHeld()); }

void EventClient::closeChannel()
{
    if (!channel_)
        return;
    // A channel that reached its end has closed the descriptor already: the loop must forget it
    // all the same, or poll it for ever.
    watched_.reset();
    channel_->close();
    channel_.reset();
}

void EventClient::updateInterest()
{
    if (hasChannel())
        loop_.setEvents(channel_->descriptor(),
                        static_cast<short>(POLLIN | (channel_->hasPendingOutput() ? POLLOUT : 0)));
}

std::optional<std::string> EventClient::send(const kit::HelperMessage &message)
{
    if (!hasChannel())
        return kit::helper_channel_sentences::unavailable;
    try {
        channel_->send(message);
    } catch (const kit::ProfileError &error) {
        // A frame refused before it was queued (past the ceiling, or too large for a frame) is
        // left out whole and the channel goes on; a socket that failed has closed its end.
        if (!channel_->isOpen())
            closeChannel();
        return error.what();
    }
    // Writing the frame may have emptied the queue, and with it the loop's wait for POLLOUT.
    tellDroppedLines();
    updateInterest();
    return std::nullopt;
}

bool EventClient::roomForLines() const { return channel_->pendingOutputSize() < lineCeiling; }

void EventClient::sendLine(std::string_view text)
{
    if (!hasChannel())
        return;
    if (!roomForLines()) {
        ++droppedLines_;
        return;
    }
    // Set first: the send may queue the count of dropped lines behind this one.
    lastLine_ = text;
    if (send(kit::HelperMessage{kit::HelperMessage::Event{lastLine_}}))
        lastLine_.clear();
}

void EventClient::tellDroppedLines()
{
    if (droppedLines_ > 0 && hasChannel() && roomForLines())
        sendLine(std::to_string(std::exchange(droppedLines_, 0)) +
                 " event lines were dropped while the application was not reading them");
}

void EventClient::service(short)
{
    if (!hasChannel())
        return;
    std::vector<kit::ApplicationMessage> messages;
    try {
        messages = channel_->poll();
    } catch (const kit::ProfileError &) {
        closeChannel();
        return;
    }
    if (!channel_->isOpen()) {
        closeChannel();
    } else {
        tellDroppedLines();
        updateInterest();
    }
    for (const auto &message : messages)
        dispatch(message);
}

void EventClient::dispatch(const kit::ApplicationMessage &message)
{
    std::visit(
        [&](const auto &value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, kit::ApplicationMessage::SerialBreakRequest>) {
                handlers_.call(Request::serialBreak);
            } else if constexpr (std::is_same_v<T, kit::ApplicationMessage::RepeatKeyExchangeRequest>) {
                handlers_.call(Request::rekey);
            } else {
                // A reply counts only for the one request we are waiting on.
                if (pendingId_ != 0 && value.id == pendingId_)
                    reply_ = message;
            }
        },
        message.value);
}

Registration EventClient::onSerialBreakRequest(std::function<void()> handler)
{
    return onRequest(Request::serialBreak, std::move(handler));
}

Registration EventClient::onRekeyRequest(std::function<void()> handler)
{
    return onRequest(Request::rekey, std::move(handler));
}

Registration EventClient::onRequest(Request request, std::function<void()> handler)
{
    const std::uint64_t id = nextId_++;
    handlers_.add(request, id, std::move(handler));
    return Registration(*this, id);
}

void EventClient::release(std::uint64_t id) noexcept
{
    if (withdrawals_.erase(id) == 0)
        handlers_.remove(id);
}

void EventClient::log(std::string_view text) { sendLine(text); }

void EventClient::report(std::string_view text)
{
    log(text);
    writeToTerminal(std::string(text) + "\r\n");
}

void EventClient::reportOnItsOwnLine(std::string_view text)
{
    log(text);
    writeLineToTerminal(text);
}

void EventClient::logEnd(std::string_view sentence)
{
    if (sentence != lastLine_ && sentence != endSaid_)
        log(sentence);
    endSaid_ = sentence;
}

void EventClient::reportEnd(std::string_view sentence)
{
    logEnd(sentence);
    writeToTerminal(std::string(sentence) + "\r\n");
}

bool EventClient::exchange(kit::HelperMessage message, std::string_view question)
{
    if (!hasChannel())
        return false;
    reply_.reset();
    if (auto refusal = send(message)) {
        // Gone with the channel, the request counts as cancelled as any pending one does; refused
        // with the channel open, the user never saw it, so there is no answer to give.
        if (!hasChannel())
            return false;
        throw FatalError(std::string(question) + " could not be sent to the application: " + *refusal);
    }
    pendingId_ = lastId_;
    try {
        loop_.runUntil([&] {
            throwIfWithdrawn();
            return reply_.has_value() || !hasChannel();
        });
    } catch (...) {
        pendingId_ = 0;
        requestUnanswered_ = true;
        throw;
    }
    pendingId_ = 0;
    return reply_.has_value();
}

// The application may answer a request we no longer wait for until it hears of our end. Closed
// with that answer unread, the channel would reset the application's end, a read error there in
// place of the end; so our half is shut and what comes is read until it closes its own. The wait
// runs in the loop, so a stop (a signal) ends it at once, and none starts after one.
void EventClient::takeLateAnswers()
{
    if (!requestUnanswered_ || !hasChannel() || loop_.stopped())
        return;
    const int descriptor = channel_->descriptor();
    ::shutdown(descriptor, SHUT_WR);
    common::SecretBytes buffer(4096); // an answer may hold a password
    bool over = false;
    const Registration reader = loop_.watch(descriptor, POLLIN, [&](short) {
        const ssize_t n = ::read(descriptor, buffer.data(), buffer.size());
        over = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
    });
    const Registration bound = loop_.after(lateAnswerBound, [&] { over = true; });
    try {
        loop_.runUntil([&] { return over; });
    } catch (...) {
        // Stopped (a signal), or the loop failed: the helper ends now, with the status it has.
    }
}

Registration EventClient::addWithdrawal(QuestionWithdrawal &connection)
{
    const std::uint64_t id = nextId_++;
    withdrawals_[id] = &connection;
    return Registration(*this, id);
}

void EventClient::throwIfWithdrawn() const
{
    for (const auto &[id, connection] : withdrawals_)
        connection->throwIfEnded();
}

EventClient::Answers EventClient::askAuthentication(kit::SSHAuthenticationRequest request)
{
    request.id = ++lastId_;
    if (!exchange(kit::HelperMessage{request}, "The authentication prompt"))
        return std::nullopt;
    auto *answers = std::get_if<kit::ApplicationMessage::AuthenticationAnswers>(&reply_->value);
    if (!answers || !answers->answers || answers->answers->size() != request.prompts.size())
        return std::nullopt; // a reply of the wrong kind or shape is no answer
    Answers result = std::move(answers->answers);
    reply_.reset();
    return result;
}

kit::SSHHostKeyDecision EventClient::askHostKey(kit::SSHHostKeyRequest request)
{
    request.id = ++lastId_;
    if (!exchange(kit::HelperMessage{request}, "The host-key question"))
        return kit::SSHHostKeyDecision::cancel;
    auto *decision = std::get_if<kit::ApplicationMessage::HostKeyDecision>(&reply_->value);
    return decision ? decision->decision : kit::SSHHostKeyDecision::cancel;
}

bool EventClient::askAlgorithmWarning(kit::SSHAlgorithmWarning request)
{
    request.id = ++lastId_;
    if (!exchange(kit::HelperMessage{request}, "The algorithm warning"))
        return false;
    auto *decision = std::get_if<kit::ApplicationMessage::AlgorithmWarningDecision>(&reply_->value);
    return decision && decision->proceed;
}

void EventClient::sendRekeyCapability(std::uint8_t status)
{
    if (native_.rekey)
        send(kit::HelperMessage{kit::HelperMessage::RekeyCapability{status}});
}

void EventClient::sendRekeyResult(std::uint8_t status)
{
    if (native_.rekey)
        send(kit::HelperMessage{kit::HelperMessage::RekeyResult{status}});
}

void EventClient::sendSerialReady() { send(kit::HelperMessage{kit::HelperMessage::SerialReady{}}); }

void EventClient::sendSerialBreakResult(std::uint32_t errorNumber)
{
    send(kit::HelperMessage{kit::HelperMessage::SerialBreakResult{errorNumber}});
}

void EventClient::drain()
{
    // The loop writes the channel while it waits for POLLOUT (updateInterest).
    loop_.runUntil([this] { return !hasChannel() || !channel_->hasPendingOutput(); });
}

namespace {

// The end of every way the body leaves: the terminal first, so that a stopped loop still gives
// it what it takes at once; the channel is written all the while. A stop ends the wait, not the
// result the body came to: that is told by the status, whatever was left unread.
void drainBoth(TerminalOutput &terminal, EventClient &events)
{
    try {
        terminal.drain();
        events.drain();
    } catch (const HelperExit &) {
    }
}

// Held from the loop's start to its end, so that a signal during the end's drain, after the
// body's own registrations went, still ends the helper.
std::vector<Registration> endingSignals(EventLoop &loop, std::initializer_list<int> alsoEndingOn)
{
    std::vector<Registration> ending;
    ending.push_back(loop.onSignal(SIGHUP, [&loop] { loop.stop(1); }));
    for (int signal : alsoEndingOn)
        ending.push_back(loop.onSignal(signal, [&loop] { loop.stop(1); }));
    return ending;
}

} // namespace

int runWithEvents(const HelperEnvironment &env, const HelperBody &body,
                  std::initializer_list<int> alsoEndingOn)
{
    EventLoop loop;
    const std::vector<Registration> ending = endingSignals(loop, alsoEndingOn);
    TerminalOutput terminal(loop);
    EventClient events(loop, env.eventDescriptor, env.native, &terminal);
    try {
        int status = body(loop, events, terminal);
        drainBoth(terminal, events);
        return status;
    } catch (const HelperExit &) {
        drainBoth(terminal, events);
        throw;
    } catch (const std::exception &error) {
        events.logEnd(error.what());
        terminal.showLine(fatalErrorLine(error.what()));
        drainBoth(terminal, events);
        return 1;
    }
}

} // namespace helper
