/*
 * EventClient: the helper's side of the event channel, on kit's HelperChannelEnd and message
 * types. It sends event lines, numbers the SSH-style requests (host key, authentication,
 * algorithm warning) strictly upwards with one pending at a time and waits for each reply in the
 * event loop; a channel that ends or fails counts as a cancel, a request the open channel refuses
 * is a failure of its own, and the end of the connection asked about withdraws the request. It
 * also carries the serial messages and hands the application's Break and rekey requests to
 * whoever holds the registration for them (the newest acts).
 * Without a channel every request is answered as cancelled at once.
 * An application that reads slowly never ends the channel: while many frames wait, backlogged()
 * says so, and only a socket that fails closes it. linesHeld() is the one answer every source of
 * the helper's lines asks before it reads more: the channel or the terminal handed to it is
 * behind.
 */
#pragma once

#include "helper/event_loop.h"
#include "helper/helper_environment.h"
#include "helper/terminal_output.h"

#include "kit/channel/helper_channel_end.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helper {

// A connection whose end withdraws the question waiting on the user (SshLink): a question asked
// over it is no use once it is gone.
class QuestionWithdrawal {
public:
    // Throws the connection's failure once it has ended; nothing while it lasts.
    virtual void throwIfEnded() = 0;

protected:
    ~QuestionWithdrawal() = default;
};

class EventClient : private Registration::Owner {
public:
    using Answers = std::optional<std::vector<common::SecretBytes>>; // absent: cancelled

    // `terminal`: the helper's terminal output, whose held lines hold the sources of lines too;
    // none in a test of the channel alone.
    EventClient(EventLoop &loop, std::optional<int> descriptor, NativeFlags native,
                const TerminalOutput *terminal = nullptr);
    ~EventClient();

    bool hasChannel() const;
    const NativeFlags &native() const { return native_; }
    // So many frames wait for the application that it should take them before more come.
    bool backlogged() const;
    // Whatever makes the helper's lines (the SSH peer, the forwarding listeners) is not read
    // while this holds: the channel is backlogged, or the terminal takes no more shown lines
    // (TerminalOutput::linesHeld of the one handed over).
    bool linesHeld() const;

    // Event-log line; dropped without a channel.
    void log(std::string_view text);
    // An event-log line the user also reads on the terminal (writeToTerminal): why a login fell
    // back or the connection ended, where the session window shows it.
    void report(std::string_view text);
    // report, the text on a line of its own (writeLineToTerminal): also after a progress line it
    // cuts short.
    void reportOnItsOwnLine(std::string_view text);
    // The sentence that ends the helper, as an event line once: not again when the last line
    // already said it (the layer that met the end logs it before handing it up) or when an
    // earlier call said it.
    void logEnd(std::string_view sentence);
    // logEnd, and the sentence on the terminal.
    void reportEnd(std::string_view sentence);

    // Each sets the request's id, sends it and waits for its reply. Throws HelperExit when the
    // loop is stopped while waiting, FatalError naming the request and the refusal when the
    // channel refuses it (too large, or past the ceiling): the user never saw it, and the failure
    // of a connection that ends meanwhile (throwIfWithdrawn).
    Answers askAuthentication(kit::SSHAuthenticationRequest request);
    kit::SSHHostKeyDecision askHostKey(kit::SSHHostKeyRequest request);
    bool askAlgorithmWarning(kit::SSHAlgorithmWarning request);

    // A question's wait ended before its answer came (an interrupt, a stop, a withdrawal): the
    // application may show it still and takes no other question while it does, as it refuses one
    // that overlaps; the channel has no word to withdraw it but the helper's end.
    bool questionLeftOpen() const { return requestUnanswered_; }
    // A question waits on the user: a request for its reply, or a line on the terminal while a
    // TerminalQuestion lasts. One more asked from within that wait (by a connection the session
    // runs over) would overlap it, which the application refuses: such a source waits for this
    // to end.
    bool questionOpen() const { return pendingId_ != 0 || terminalQuestions_ > 0; }
    // Held for as long as a question waits on the terminal.
    class TerminalQuestion {
    public:
        explicit TerminalQuestion(EventClient &events) : events_(events) { events_.terminalQuestions_++; }
        ~TerminalQuestion() { events_.terminalQuestions_--; }
        TerminalQuestion(const TerminalQuestion &) = delete;
        TerminalQuestion &operator=(const TerminalQuestion &) = delete;

    private:
        EventClient &events_;
    };

    // A connection whose end withdraws a question, while its registration lasts (its lifetime).
    [[nodiscard]] Registration addWithdrawal(QuestionWithdrawal &connection);
    // Throws the failure of a registered connection that has ended; asked on every turn of a wait
    // on the user, here or on the terminal.
    void throwIfWithdrawn() const;

    // 04 00 (1 can, 0 cannot, 2 busy) and 04 02 (0 done, 1 unavailable, 2 busy); only with
    // TIDEWELL_NATIVE_REKEY, as the application refuses them otherwise.
    void sendRekeyCapability(std::uint8_t status);
    void sendRekeyResult(std::uint8_t status);

    void sendSerialReady();
    void sendSerialBreakResult(std::uint32_t errorNumber);

    // The handler runs for each such request while its registration lasts; unheld, a request
    // is left unanswered.
    [[nodiscard]] Registration onSerialBreakRequest(std::function<void()> handler);
    [[nodiscard]] Registration onRekeyRequest(std::function<void()> handler);

    // For the helper's end: runs the loop until what is queued is written, however long the
    // application takes to read it, or the channel is gone. Throws HelperExit when the loop is
    // stopped (a signal).
    void drain();

private:
    // Nothing once the message is queued, else why not (no channel, or refused and left out).
    std::optional<std::string> send(const kit::HelperMessage &message);
    bool roomForLines() const;
    // Past the ceiling left for event lines a line is dropped and counted rather than queued.
    void sendLine(std::string_view text);
    // The count of dropped lines, sent once there is room again, whatever made it.
    void tellDroppedLines();
    void service(short revents);
    void updateInterest();
    void closeChannel();
    void dispatch(const kit::ApplicationMessage &message);
    // Sends the request under the next id and waits until `reply_` holds its answer or the
    // channel is gone; false when it is gone. A connection's end throws its failure meanwhile.
    // `question` names the request in the refusal's sentence.
    bool exchange(kit::HelperMessage message, std::string_view question);
    // For a request left unanswered: what the application sends until it closes its end, read in
    // the loop for a second at most; a stop (a signal) ends it at once.
    void takeLateAnswers();
    // The application's two fixed requests, each handed to its newest handler.
    enum class Request { serialBreak, rekey };
    Registration onRequest(Request request, std::function<void()> handler);
    void release(std::uint64_t id) noexcept override;

    EventLoop &loop_;
    NativeFlags native_;
    const TerminalOutput *terminal_;
    std::unique_ptr<kit::HelperChannelEnd> channel_;
    Registration watched_; // the channel's descriptor in the loop, kept once the channel has closed it
    std::size_t droppedLines_ = 0;
    std::string lastLine_; // the last line queued
    std::string endSaid_; // what logEnd was last given
    std::uint32_t lastId_ = 0;
    std::uint32_t pendingId_ = 0;
    int terminalQuestions_ = 0;
    std::optional<kit::ApplicationMessage> reply_;
    bool requestUnanswered_ = false; // its wait ended by a withdrawal, a failure or a stop
    std::map<std::uint64_t, QuestionWithdrawal *> withdrawals_;
    NewestActs<Request, std::function<void()>> handlers_;
    std::uint64_t nextId_ = 1; // one count for withdrawals and handlers
};

// Runs `body` with the helper's event loop, which SIGHUP stops with status 1, its terminal output
// and its event channel, and ends the helper on them: everything queued for either goes out,
// however long its reader takes, before the status is returned. A failure (any exception) is the
// fatal line on the terminal, behind everything queued, and an event line too (logEnd), with status 1. A
// HelperExit passes on, after what is queued (a cancel's line). A stopped loop (a signal, or a
// terminal gone) ends that wait at once, the terminal given what it takes then, but not the
// result: the status returned, the HelperExit passed on, are the body's own. SIGHUP and each
// signal of `alsoEndingOn` stop the loop from its start to its end, the end's wait included; a
// body's own action for one acts over it while the body holds it.
using HelperBody = std::function<int(EventLoop &, EventClient &, TerminalOutput &)>;
int runWithEvents(const HelperEnvironment &env, const HelperBody &body,
                  std::initializer_list<int> alsoEndingOn = {});

} // namespace helper
