/*
 * The authentication flow (see authenticator.h). Each reply moves one stage machine; a prompt is
 * always the last thing a step does, so a caller may answer from inside its prompt callback.
 * Message 60 means PK_OK, PASSWD_CHANGEREQ or INFO_REQUEST according to the method in flight.
 */
#include "ssh/auth/authenticator.h"

#include <algorithm>
#include <utility>

#include "ssh/base/sanitise.h"
#include "ssh/wire/messages.h"

namespace ssh {
namespace {

constexpr uint8_t serviceAccept = 6;
constexpr uint8_t userauthFailure = 51;
constexpr uint8_t userauthBanner = 53;
constexpr uint8_t methodSpecific = 60; // PK_OK, PASSWD_CHANGEREQ, INFO_REQUEST
constexpr uint8_t infoResponse = 61;
constexpr size_t maxPeerText = 8192;

std::string_view methodName(AuthMethod m)
{
    switch (m) {
    case AuthMethod::publicKey: return "publickey";
    case AuthMethod::keyboardInteractive: return "keyboard-interactive";
    case AuthMethod::password: return "password";
    }
    return "";
}

// The methods the server named, as a log line or a failure may show them.
std::string shownMethods(const std::vector<std::string> &names)
{
    std::string out;
    for (const auto &n : names)
        out += (out.empty() ? "" : ",") + n;
    return out.empty() ? "none" : sanitisePeerText(out);
}

} // namespace

Authenticator::Authenticator(Transport &transport, AuthConfig config)
    : transport_(transport), config_(std::move(config))
{
}

Authenticator::~Authenticator() = default;

void Authenticator::log(std::string line) const
{
    if (config_.log)
        config_.log(std::move(line));
}

void Authenticator::report(std::string line) const
{
    if (config_.report)
        config_.report(std::move(line));
    else
        log(std::move(line));
}

bool Authenticator::allowed(std::string_view method) const
{
    return std::find(canContinue_.begin(), canContinue_.end(), method) != canContinue_.end();
}

void Authenticator::start()
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::serviceRequest);
    w.string("ssh-userauth");
    transport_.send(std::move(m));
    stage_ = Stage::service;
}

void Authenticator::sendRequest(std::string_view method, const std::function<void(SecretWriter &)> &fields)
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::userauthRequest);
    w.string(config_.user);
    w.string(config_.service);
    w.string(method);
    if (fields)
        fields(w);
    transport_.send(std::move(m));
}

void Authenticator::ask(PromptRequest request)
{
    awaiting_ = request.kind;
    if (config_.prompt)
        config_.prompt(request);
    else
        answer(std::nullopt);
}

void Authenticator::protocolError(const std::string &what)
{
    finish(AuthStatus::failed, what);
    transport_.disconnect(what, Error::protocol);
}

void Authenticator::finish(AuthStatus status, std::string why)
{
    status_ = status;
    stage_ = Stage::done;
    awaiting_.reset();
    failure_ = std::move(why);
    if (!failure_.empty())
        log(failure_);
}

void Authenticator::handle(const SecretBytes &payload)
{
    if (stage_ == Stage::done || payload.empty())
        return;
    Reader r(payload.view());
    uint8_t type = 0;
    r.u8(type);
    if (type == userauthBanner) {
        std::string_view text, language;
        if (!r.text(text) || !r.text(language) || !r.done())
            return protocolError("Malformed authentication banner");
        if (config_.banner)
            config_.banner(sanitisePeerText(text, maxPeerText, true));
        return;
    }
    if (awaiting_)
        return protocolError("Unexpected authentication message while a prompt is open");
    if (stage_ == Stage::service) {
        std::string_view service;
        if (type != serviceAccept || !r.text(service) || service != "ssh-userauth" || !r.done())
            return protocolError("The server did not accept the authentication service");
        stage_ = Stage::none;
        sendRequest("none", nullptr);
        return;
    }
    if (stage_ == Stage::idle)
        return protocolError("Authentication message before the service request");
    switch (type) {
    case msg::userauthSuccess:
        if (!r.done())
            return protocolError("Malformed authentication success");
        methodUsed_ = stage_ == Stage::none       ? "none"
                      : stage_ == Stage::password ? "password"
                      : stage_ == Stage::keyboard ? "keyboard-interactive"
                                                  : "publickey";
        log("Authenticated with " + methodUsed_);
        return finish(AuthStatus::succeeded);
    case userauthFailure: return onFailure(r);
    case methodSpecific: return onMethodMessage(r);
    default: return protocolError("Unexpected authentication message " + std::to_string(type));
    }
}

void Authenticator::onFailure(Reader &r)
{
    std::vector<std::string> methods;
    bool partial = false;
    if (!r.nameList(methods) || !r.boolean(partial) || !r.done())
        return protocolError("Malformed authentication failure");
    canContinue_ = std::move(methods);
    // A partial success accepted what was sent and asks for more: the next prompt says so.
    partialNote_ = partial ? partialSuccessNote(stage_) : "";
    switch (stage_) {
    case Stage::keyQuery:
    case Stage::keySigned:
        if (!partial)
            log(std::string(stage_ == Stage::keyQuery ? "Server refused " : "Signature refused for ") +
                identities_[identity_].label);
        identity_++;
        break;
    case Stage::password:
        log(partial ? "Password accepted" : "Password refused");
        passwordTries_++;
        break;
    case Stage::keyboard: keyboardTries_++; break;
    default: break;
    }
    if (partial)
        log("Partial success; the server wants more: " + shownMethods(canContinue_));
    tryNext();
}

std::string Authenticator::partialSuccessNote(Stage stage)
{
    switch (stage) {
    case Stage::keyQuery:
    case Stage::keySigned: return "Key accepted; the server asks for more authentication.";
    case Stage::password: return "Password accepted; the server asks for more authentication.";
    case Stage::keyboard: return "Answers accepted; the server asks for more authentication.";
    default: return "Partial success; the server asks for more authentication.";
    }
}

std::string Authenticator::takePartialNote() { return std::exchange(partialNote_, {}); }

void Authenticator::tryNext()
{
    for (AuthMethod m : config_.methods) {
        if (std::find(exhausted_.begin(), exhausted_.end(), m) != exhausted_.end() || !allowed(methodName(m)))
            continue;
        switch (m) {
        case AuthMethod::publicKey:
            if (tryPublicKey())
                return;
            break;
        case AuthMethod::password:
            if (passwordTries_ < config_.attempts)
                return askPassword(passwordTries_ > 0);
            break;
        case AuthMethod::keyboardInteractive:
            if (keyboardTries_ < config_.attempts)
                return startKeyboard();
            break;
        }
        exhausted_.push_back(m);
    }
    finish(AuthStatus::failed,
           "No more authentication methods to try (the server allows: " + shownMethods(canContinue_) + ")");
}

// ---- public key ----

bool Authenticator::tryPublicKey()
{
    if (!identitiesGathered_) {
        identitiesGathered_ = true;
        std::vector<Identity> files;
        for (const auto &ref : config_.keyFiles) {
            auto more = keyFileIdentities(ref, [this](std::string line) { report(std::move(line)); });
            for (auto &id : more)
                files.push_back(std::move(id));
        }
        if (!config_.agentSocket.empty()) {
            agent_ = std::make_unique<AgentClient>(config_.agentSocket, AgentTimeouts{}, config_.agentWait);
            std::vector<Bytes> chosen;
            for (const auto &f : files)
                chosen.push_back(f.keyBlob);
            identities_ = agentIdentities(*agent_, chosen, config_.agentOnlyChosen,
                                          config_.log ? config_.log : LogSink([](std::string) {}));
        }
        // A key the agent holds is signed there, so its file's passphrase is never asked.
        for (auto &f : files) {
            bool in_agent = std::any_of(identities_.begin(), identities_.end(), [&](const Identity &a) {
                return a.keyBlob == f.keyBlob && a.certificate.has_value() == f.certificate.has_value() &&
                       (!a.certificate || a.certificate->blob == f.certificate->blob);
            });
            if (!in_agent || f.keyBlob.empty())
                identities_.push_back(std::move(f));
        }
    }
    if (identity_ >= identities_.size())
        return false;
    passphraseTries_ = 0;
    offerIdentity();
    return true;
}

void Authenticator::offerIdentity()
{
    Identity &id = identities_[identity_];
    if (id.keyBlob.empty()) {
        // The file shows no public key: decrypt it first.
        afterPassphrase_ = AfterPassphrase::query;
        return askPassphrase(false);
    }
    choice_ = chooseSignature(id, transport_.serverSigAlgs());
    if (!choice_) {
        log("Skipping " + id.label + ": no signature algorithm for it");
        identity_++;
        return tryNext();
    }
    log("Offering " + id.label + " (" + choice_->announce + ")");
    stage_ = Stage::keyQuery;
    const Bytes &blob = id.certificate ? id.certificate->blob : id.keyBlob;
    sendRequest("publickey", [&](SecretWriter &w) {
        w.boolean(false);
        w.string(choice_->announce);
        w.string(blob);
    });
}

bool Authenticator::loadIdentity(const SecretBytes *passphrase, bool &wrong)
{
    Identity &id = identities_[identity_];
    wrong = false;
    SecretBytes text;
    std::optional<PrivateKey> key;
    KeyFileStatus s = readKeyFile(id.path, text);
    if (s == KeyFileStatus::ok)
        s = loadKeyFile(text.view(), passphrase, key);
    if (s == KeyFileStatus::ok && !id.keyBlob.empty() && key->publicBlob() != id.keyBlob)
        s = KeyFileStatus::malformed;
    if (s == KeyFileStatus::ok) {
        if (id.keyBlob.empty())
            id.keyBlob = key->publicBlob();
        id.key = std::move(key);
        return true;
    }
    wrong = s == KeyFileStatus::wrongPassphrase;
    if (!wrong)
        report("Unable to use " + id.label + ": " + std::string(keyFileStatusText(s)));
    return false;
}

void Authenticator::signIdentity()
{
    Identity &id = identities_[identity_];
    if (id.source == Identity::Source::keyFile && !id.key) {
        if (id.encrypted) {
            afterPassphrase_ = AfterPassphrase::sign;
            return askPassphrase(false);
        }
        bool wrong = false;
        if (!loadIdentity(nullptr, wrong)) {
            identity_++;
            return tryNext();
        }
    }
    const Bytes &blob = id.certificate ? id.certificate->blob : id.keyBlob;
    auto fields = [&](SecretWriter &w) {
        w.boolean(true);
        w.string(choice_->announce);
        w.string(blob);
    };
    SecretBytes signed_data;
    SecretWriter sw(signed_data);
    sw.string(transport_.sessionId());
    sw.u8(msg::userauthRequest);
    sw.string(config_.user);
    sw.string(config_.service);
    sw.string("publickey");
    fields(sw);
    std::optional<Bytes> signature = id.key ? id.key->sign(choice_->sign, signed_data.view())
                                            : agent_->sign(blob, signed_data.view(), choice_->sign);
    if (signature) {
        // An agent that cannot honour the SHA-2 flags answers with another algorithm; refuse that.
        Reader sr(*signature);
        std::string_view name;
        if (!sr.text(name, kMaxNameLength) || name != choice_->sign)
            signature.reset();
    }
    if (!signature) {
        report("Unable to sign with " + id.label + (id.key ? std::string() : ": " + agent_->problem()));
        identity_++;
        return tryNext();
    }
    stage_ = Stage::keySigned;
    sendRequest("publickey", [&](SecretWriter &w) {
        fields(w);
        w.string(*signature);
    });
}

void Authenticator::askPassphrase(bool again)
{
    PromptRequest p;
    p.kind = PromptKind::passphrase;
    p.name = "SSH key passphrase";
    p.instruction = again ? "Wrong passphrase." : takePartialNote();
    p.prompts.push_back({"Passphrase for key \"" + identities_[identity_].path + "\": ", false});
    ask(std::move(p));
}

void Authenticator::answerPassphrase(PromptAnswers answers)
{
    if (!answers || answers->size() != 1) {
        log("No passphrase given for " + identities_[identity_].label);
        identity_++;
        return tryNext();
    }
    bool wrong = false;
    bool loaded = loadIdentity(&answers->front(), wrong);
    answers.reset(); // the passphrase is wiped here
    if (!loaded) {
        if (wrong && ++passphraseTries_ < config_.attempts)
            return askPassphrase(true);
        if (wrong)
            log("Wrong passphrase for " + identities_[identity_].label);
        identity_++;
        return tryNext();
    }
    if (afterPassphrase_ == AfterPassphrase::query)
        return offerIdentity();
    signIdentity();
}

// ---- password ----

void Authenticator::askPassword(bool again)
{
    PromptRequest p;
    p.kind = PromptKind::password;
    p.toServer = true;
    p.name = "SSH password";
    std::string note = takePartialNote();
    p.instruction = !note.empty() ? note : again ? "Permission denied, please try again." : "";
    p.prompts.push_back({config_.user + "@" + config_.host + "'s password: ", false});
    ask(std::move(p));
}

void Authenticator::answerPassword(PromptAnswers answers)
{
    if (!answers || answers->size() != 1)
        return finish(AuthStatus::cancelled, "Authentication cancelled");
    stage_ = Stage::password;
    sendRequest("password", [&](SecretWriter &w) {
        w.boolean(false);
        w.string(answers->front().view());
    });
}

// ---- keyboard-interactive ----

void Authenticator::startKeyboard()
{
    stage_ = Stage::keyboard;
    keyboardPrompts_ = 0;
    sendRequest("keyboard-interactive", [](SecretWriter &w) {
        w.string(""); // language
        w.string(""); // submethods
    });
}

void Authenticator::onInfoRequest(Reader &r)
{
    std::string_view name, instruction, language;
    uint32_t count = 0;
    if (!r.text(name) || !r.text(instruction) || !r.text(language) || !r.u32(count))
        return protocolError("Malformed keyboard-interactive request");
    PromptRequest p;
    p.kind = PromptKind::keyboardInteractive;
    p.fromServer = p.toServer = true;
    p.name = sanitisePeerText(name, maxPeerText);
    p.instruction = sanitisePeerText(instruction, maxPeerText, true);
    for (uint32_t i = 0; i < count; i++) {
        std::string_view text;
        bool echo = false;
        if (!r.text(text) || !r.boolean(echo))
            return protocolError("Malformed keyboard-interactive request");
        if (p.prompts.size() < maxPrompts + 1)
            p.prompts.push_back({sanitisePeerText(text, maxPeerText), echo});
    }
    if (!r.done())
        return protocolError("Malformed keyboard-interactive request");
    if (count > maxPrompts) {
        // More than can be shown at once: give the method up rather than answer blindly.
        log("The server asks " + std::to_string(count) + " questions at once; keyboard-interactive given up");
        exhausted_.push_back(AuthMethod::keyboardInteractive);
        return tryNext();
    }
    keyboardPrompts_ = count;
    // A round with nothing to show or ask is answered at once.
    if (count == 0 && p.name.empty() && p.instruction.empty())
        return answerKeyboard(std::vector<SecretBytes>{});
    ask(std::move(p));
}

void Authenticator::answerKeyboard(PromptAnswers answers)
{
    if (!answers || answers->size() != keyboardPrompts_)
        return finish(AuthStatus::cancelled, "Authentication cancelled");
    SecretBytes m;
    SecretWriter w(m);
    w.u8(infoResponse);
    w.u32(static_cast<uint32_t>(answers->size()));
    for (const auto &a : *answers)
        w.string(a.view());
    transport_.send(std::move(m));
}

// ---- shared ----

void Authenticator::onMethodMessage(Reader &r)
{
    if (stage_ == Stage::keyboard)
        return onInfoRequest(r);
    if (stage_ == Stage::password) {
        std::string_view text, language;
        if (!r.text(text) || !r.text(language) || !r.done())
            return protocolError("Malformed password change request");
        log("The server asks for a new password (" + sanitisePeerText(text) +
            "); changing it here is not supported");
        exhausted_.push_back(AuthMethod::password);
        return tryNext();
    }
    if (stage_ == Stage::keyQuery) {
        const Identity &id = identities_[identity_];
        std::string_view alg;
        ByteView blob;
        const Bytes &sent = id.certificate ? id.certificate->blob : id.keyBlob;
        if (!r.text(alg, kMaxNameLength) || !r.string(blob) || !r.done() || alg != choice_->announce ||
            !std::equal(blob.begin(), blob.end(), sent.begin(), sent.end()))
            return protocolError("The server accepted a key that was not offered");
        log("Server accepts " + id.label);
        return signIdentity();
    }
    protocolError("Unexpected authentication message 60");
}

void Authenticator::answer(PromptAnswers answers)
{
    if (!awaiting_ || stage_ == Stage::done)
        return;
    PromptKind kind = *awaiting_;
    awaiting_.reset();
    switch (kind) {
    case PromptKind::passphrase: return answerPassphrase(std::move(answers));
    case PromptKind::password: return answerPassword(std::move(answers));
    case PromptKind::keyboardInteractive: return answerKeyboard(std::move(answers));
    }
}

} // namespace ssh
