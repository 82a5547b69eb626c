/*
 * NativeHelperRequests: a session's side of the helper event channel (kit::HelperEventChannel).
 * Each tick it polls the channel and checks every message against what the launch allowed: at
 * most one host-key, authentication or warning prompt pending, identifiers strictly increasing.
 * Any violation closes the channel, drops the prompts and, when the session answers SSH prompts,
 * stops the session. A channel that closes under a prompt drops it too; the session is stopped
 * then only when its helper has not ended on its own within helperEndGrace. It also runs the rekey
 * and serial Break commands (one DeadlineCommand each), on an injectable clock, and sends the
 * user's answers. TerminalSession owns one and wires its hooks.
 */
#pragma once

#include "app/session/deadline_command.h"
#include "kit/channel/helper_event_channel.h"
#include "kit/records/proxy_options.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace app {

// What one launch lets the helper ask for.
struct NativePermissions {
    bool serial = false;
    bool rekey = false;
    bool hostKeys = false;
    bool authentication = false;
    bool warnings = false;
    // A proxy that prompts for credentials: its own and jump-host requests are accepted.
    std::optional<kit::ProxyOptions> connectionProxy;
};

class NativeHelperRequests : public QObject {
    Q_OBJECT

public:
    using Clock = DeadlineCommand::Clock;

    // What the session lends: its event log (each line with the current date), its stop(),
    // whether its child runs, and whether its child has ended (reaped then, its output still to
    // be read).
    struct SessionHooks {
        std::function<void(std::string_view)> appendEvent;
        std::function<void()> stopSession;
        std::function<bool()> isRunning;
        std::function<bool()> helperEnded;
    };

    // A helper whose connection ended while it asked withdraws the question by ending its half of
    // the channel, waits for ours to close, and exits with its reason on the terminal. One still
    // running this long after its channel closed under a prompt lost only the channel.
    static constexpr auto helperEndGrace = std::chrono::seconds(2);

    explicit NativeHelperRequests(SessionHooks hooks, std::function<Clock::time_point()> uptime = Clock::now,
                                  QObject *parent = nullptr);

    // A launch's fresh start: the new channel (absent without one) and what it allows. Every
    // prompt, rekey and Break state starts over.
    void begin(std::optional<kit::HelperEventChannel> channel, NativePermissions permissions);

    // The tick's step: poll and handle the messages, then the deadlines, then a closed channel
    // with a prompt still shown, and the wait for its helper's end. Never throws.
    void tick();

    // stop(): rekey, Break, prompts and the wait for the helper's end back to nothing; then,
    // separately, the channel closes.
    void resetForStop();
    void closeChannel();
    // The session ended: a prompt can no longer be answered, and no helper's end is awaited.
    void dropPrompts();

    bool canRepeatKeyExchange() const;
    bool canSendBreak() const;
    bool repeatKeyExchange();
    bool sendBreak();

    // False, changing nothing, unless that request is the pending one. A reply that cannot be
    // written closes the channel and stops the session.
    bool respondToHostKey(std::uint32_t id, kit::SSHHostKeyDecision decision);
    // Absent values cancel the prompt.
    bool respondToAuthentication(std::uint32_t id, std::optional<std::span<const std::string>> values);
    bool respondToAlgorithmWarning(std::uint32_t id, bool proceed);

    // Published.
    const kit::SSHHostKeyRequest *hostKeyRequest() const;
    const kit::SSHAuthenticationRequest *authenticationRequest() const;
    const kit::SSHAlgorithmWarning *algorithmWarning() const;
    bool rekeyReady() const { return rekey_.ready(); }
    bool rekeyPending() const { return rekey_.pending(); }
    const std::optional<std::string> &rekeyError() const { return rekey_.error(); }
    bool serialBreakReady() const { return serialBreak_.ready(); }
    bool serialBreakPending() const { return serialBreak_.pending(); }
    const std::optional<std::string> &serialBreakError() const { return serialBreak_.error(); }

    const NativePermissions &permissions() const { return permissions_; }
    std::uint32_t lastSSHRequestID() const { return lastSSHRequestID_; }
    // The user cancelled one of the prompts since the launch.
    bool cancelledSSHDialog() const { return cancelledSSHDialog_; }
    bool hasChannel() const { return channel_.has_value(); }
    bool channelOpen() const { return channel_ && channel_->parent() >= 0; }
    const kit::HelperEventChannel *channel() const { return channel_ ? &*channel_ : nullptr; }

signals:
    // Sent once a published value has changed.
    void promptChanged();
    void rekeyChanged();
    void serialBreakChanged();

private:
    using Prompt = std::variant<std::monostate, kit::SSHHostKeyRequest, kit::SSHAuthenticationRequest,
                                kit::SSHAlgorithmWarning>;
    struct Visitor;

    // The reason the channel fails, or nothing when the message is accepted.
    std::optional<std::string> handle(const kit::HelperMessage &message);
    std::optional<std::string> acceptPrompt(Prompt prompt, std::uint32_t id, bool allowed,
                                            std::string_view logLine, std::string_view refusal);
    // A command's step carried out: the channel closed, the change announced, the line logged.
    void apply(const DeadlineCommand &command, DeadlineCommand::Effect effect);
    bool sendCommand(DeadlineCommand &command);
    void failChannel(std::string_view reason);
    void checkDeadlines();
    // Past helperEndGrace after a prompt was withdrawn, a helper still running is stopped.
    void stopUnlessHelperEnded();
    bool promptPending() const { return !std::holds_alternative<std::monostate>(prompt_); }
    bool proxyIs(kit::ProxyMethod method) const;
    // Writes one frame; the failure's text when it could not be written.
    std::optional<std::string> send(kit::ByteView frame);
    // The shared tail of the three answers.
    bool answered(std::optional<std::string> failure, std::string_view sentLine,
                  std::string_view failureLine);

    void setPrompt(Prompt prompt);

    SessionHooks hooks_;
    std::function<Clock::time_point()> uptime_;
    std::optional<kit::HelperEventChannel> channel_;
    NativePermissions permissions_;
    std::uint32_t lastSSHRequestID_ = 0;
    Prompt prompt_;
    bool cancelledSSHDialog_ = false;
    // Set while a helper whose prompt went with its channel is given time to end on its own.
    std::optional<Clock::time_point> helperEndDeadline_;
    DeadlineCommand rekey_;
    DeadlineCommand serialBreak_;
};

} // namespace app
