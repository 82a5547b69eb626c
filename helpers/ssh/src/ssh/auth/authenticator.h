/*
 * User authentication over the keying transport ("ssh-userauth"): none, then the caller's methods
 * in order (public key with a query before each signature, keyboard-interactive rounds, password),
 * the banner, and every prompt (passphrase, password, server challenge) handed to the caller; a
 * partial success is told as a method accepted, in the log and in the next prompt we word.
 * Socket-free: the caller feeds the transport's service packets to handle() and answers prompts
 * with answer(). Sits above transport/transport.h; keys come from identity.h.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ssh/auth/identity.h"
#include "ssh/auth/prompt.h"
#include "ssh/base/bytes.h"
#include "ssh/transport/transport.h"

namespace ssh {

enum class AuthMethod : uint8_t { publicKey, keyboardInteractive, password };

struct AuthConfig {
    std::string user;
    std::string host; // shown in the password prompt
    std::string service = "ssh-connection";
    std::vector<AuthMethod> methods = {AuthMethod::publicKey, AuthMethod::keyboardInteractive,
                                       AuthMethod::password};
    std::vector<KeyFileRef> keyFiles;
    std::string agentSocket; // empty: no agent
    AgentClient::Wait agentWait; // how the agent's answers are waited for (default: alone)
    bool agentOnlyChosen = false; // offer only agent keys that match the key files
    int attempts = 3; // password and keyboard-interactive tries, and passphrase tries per key

    std::function<void(const PromptRequest &)> prompt; // answered through Authenticator::answer()
    std::function<void(std::string)> banner; // sanitised, line breaks kept
    std::function<void(std::string)> log;
    // The reasons the user should read where the session shows, not only in the log: a key file
    // or certificate not used and why, a signature not made. It logs them itself; absent, they
    // go to `log`.
    std::function<void(std::string)> report;
};

enum class AuthStatus : uint8_t { inProgress, succeeded, failed, cancelled };

class Authenticator {
public:
    Authenticator(Transport &transport, AuthConfig config);
    ~Authenticator();
    Authenticator(const Authenticator &) = delete;
    Authenticator &operator=(const Authenticator &) = delete;

    // Sends the service request; call once the transport is ready.
    void start();
    // True for the message numbers this layer takes (service accept and 50-79).
    static bool takes(uint8_t type) { return type == 6 || (type >= 50 && type <= 79); }
    // One service packet. A message out of place ends the connection as a protocol error.
    void handle(const SecretBytes &payload);
    // The answers to the pending prompt (nullopt: cancelled). Ignored when none is pending.
    void answer(PromptAnswers answers);

    AuthStatus status() const { return status_; }
    bool awaitingAnswer() const { return awaiting_.has_value(); }
    // Why authentication failed, as one line.
    const std::string &failure() const { return failure_; }
    // The method that succeeded ("publickey", ...).
    const std::string &methodUsed() const { return methodUsed_; }

private:
    enum class Stage : uint8_t { idle, service, none, keyQuery, keySigned, password, keyboard, done };
    enum class AfterPassphrase : uint8_t { query, sign };

    void tryNext();
    bool tryPublicKey();
    void offerIdentity();
    void signIdentity();
    bool loadIdentity(const SecretBytes *passphrase, bool &wrong);
    void askPassphrase(bool again);
    void askPassword(bool again);
    void startKeyboard();

    void onFailure(Reader &r);
    // What the next prompt says after a partial success at `stage`.
    static std::string partialSuccessNote(Stage stage);
    // The note of a partial success, once.
    std::string takePartialNote();
    void onMethodMessage(Reader &r);
    void onInfoRequest(Reader &r);
    void answerPassphrase(PromptAnswers answers);
    void answerPassword(PromptAnswers answers);
    void answerKeyboard(PromptAnswers answers);

    void sendRequest(std::string_view method, const std::function<void(SecretWriter &)> &fields);
    void ask(PromptRequest request);
    void protocolError(const std::string &what);
    void finish(AuthStatus status, std::string why = {});
    void log(std::string line) const;
    void report(std::string line) const;
    bool allowed(std::string_view method) const;

    Transport &transport_;
    AuthConfig config_;
    AuthStatus status_ = AuthStatus::inProgress;
    Stage stage_ = Stage::idle;
    std::optional<PromptKind> awaiting_;
    std::string failure_, methodUsed_;
    std::string partialNote_; // a partial success not told by a prompt yet
    std::vector<std::string> canContinue_;
    std::vector<AuthMethod> exhausted_;

    std::unique_ptr<AgentClient> agent_;
    bool identitiesGathered_ = false;
    std::vector<Identity> identities_;
    size_t identity_ = 0;
    std::optional<SignatureChoice> choice_;
    AfterPassphrase afterPassphrase_ = AfterPassphrase::query;
    int passphraseTries_ = 0;
    int passwordTries_ = 0;
    int keyboardTries_ = 0;
    size_t keyboardPrompts_ = 0;
};

} // namespace ssh
