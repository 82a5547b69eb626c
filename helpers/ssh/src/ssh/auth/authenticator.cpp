/*
 * The authentication flow (see authenticator.h). Each reply moves one stage machine; a prompt is
 * always the last thing a step does, so a caller may answer from inside its prompt callback.
 * Message 60 means PK_OK, PASSWD_CHANGEREQ or INFO_REQUEST according to the method in flight.
 */
#include "ssh/auth/authenticator.h"

#include <algorithm>

#include "ssh/base/sanitise.h"
#include "ssh/wire/messages.h"

namespace ssh {
namespace {

constexpr uint8_t kServiceAccept = 6;
constexpr uint8_t kUserauthFailure = 51;
constexpr uint8_t kUserauthBanner = 53;
constexpr uint8_t kMethodSpecific = 60; // PK_OK, PASSWD_CHANGEREQ, INFO_REQUEST
constexpr uint8_t kInfoResponse = 61;
constexpr size_t kMaxPeerText = 8192;

std::string_view methodName(AuthMethod m)
{
    switch (m) {
    case AuthMethod::PublicKey: return "publickey";
    case AuthMethod::KeyboardInteractive: return "keyboard-interactive";
    case AuthMethod::Password: return "password";
    }
    return "";
}

std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const auto &n : names)
        out += (out.empty() ? "" : ",") + n;
    return out.empty() ? "none" : out;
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

bool Authenticator::allowed(std::string_view method) const
{
    return std::find(can_continue_.begin(), can_continue_.end(), method) != can_continue_.end();
}

void Authenticator::start()
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::kServiceRequest);
    w.string("ssh-userauth");
    transport_.send(std::move(m));
    stage_ = Stage::Service;
}

void Authenticator::sendRequest(std::string_view method, const std::function<void(SecretWriter &)> &fields)
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(msg::kUserauthRequest);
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
    finish(AuthStatus::Failed, what);
    transport_.disconnect(what, Error::Protocol);
}

void Authenticator::finish(AuthStatus status, std::string why)
{
    status_ = status;
    stage_ = Stage::Done;
    awaiting_.reset();
    failure_ = std::move(why);
    if (!failure_.empty())
        log(failure_);
}

void Authenticator::handle(const SecretBytes &payload)
{
    if (stage_ == Stage::Done || payload.empty())
        return;
    Reader r(payload.view());
    uint8_t type = 0;
    r.u8(type);
    if (type == kUserauthBanner) {
        std::string_view text, language;
        if (!r.text(text) || !r.text(language) || !r.done())
            return protocolError("Malformed authentication banner");
        if (config_.banner)
            config_.banner(sanitisePeerText(text, kMaxPeerText, true));
        return;
    }
    if (awaiting_)
        return protocolError("Unexpected authentication message while a prompt is open");
    if (stage_ == Stage::Service) {
        std::string_view service;
        if (type != kServiceAccept || !r.text(service) || service != "ssh-userauth" || !r.done())
            return protocolError("The server did not accept the authentication service");
        stage_ = Stage::None;
        sendRequest("none", nullptr);
        return;
    }
    if (stage_ == Stage::Idle)
        return protocolError("Authentication message before the service request");
    switch (type) {
    case msg::kUserauthSuccess:
        if (!r.done())
            return protocolError("Malformed authentication success");
        method_used_ = stage_ == Stage::None       ? "none"
                       : stage_ == Stage::Password ? "password"
                       : stage_ == Stage::Keyboard ? "keyboard-interactive"
                                                   : "publickey";
        log("Authenticated with " + method_used_);
        return finish(AuthStatus::Succeeded);
    case kUserauthFailure: return onFailure(r);
    case kMethodSpecific: return onMethodMessage(r);
    default: return protocolError("Unexpected authentication message " + std::to_string(type));
    }
}

void Authenticator::onFailure(Reader &r)
{
    std::vector<std::string> methods;
    bool partial = false;
    if (!r.nameList(methods) || !r.boolean(partial) || !r.done())
        return protocolError("Malformed authentication failure");
    can_continue_ = std::move(methods);
    if (partial)
        log("Partial success; the server wants more: " + joined(can_continue_));
    switch (stage_) {
    case Stage::KeyQuery:
    case Stage::KeySigned:
        if (!partial)
            log(std::string(stage_ == Stage::KeyQuery ? "Server refused " : "Signature refused for ") +
                identities_[identity_].label);
        identity_++;
        break;
    case Stage::Password:
        log("Password refused");
        password_tries_++;
        break;
    case Stage::Keyboard: keyboard_tries_++; break;
    default: break;
    }
    tryNext();
}

void Authenticator::tryNext()
{
    for (AuthMethod m : config_.methods) {
        if (std::find(exhausted_.begin(), exhausted_.end(), m) != exhausted_.end() || !allowed(methodName(m)))
            continue;
        switch (m) {
        case AuthMethod::PublicKey:
            if (tryPublicKey())
                return;
            break;
        case AuthMethod::Password:
            if (password_tries_ < config_.attempts)
                return askPassword(password_tries_ > 0);
            break;
        case AuthMethod::KeyboardInteractive:
            if (keyboard_tries_ < config_.attempts)
                return startKeyboard();
            break;
        }
        exhausted_.push_back(m);
    }
    finish(AuthStatus::Failed,
           "No more authentication methods to try (the server allows: " + joined(can_continue_) + ")");
}

// ---- public key ----

bool Authenticator::tryPublicKey()
{
    if (!identities_gathered_) {
        identities_gathered_ = true;
        std::vector<Identity> files;
        for (const auto &ref : config_.key_files) {
            auto more = keyFileIdentities(ref, config_.log ? config_.log : LogSink([](std::string) {}));
            for (auto &id : more)
                files.push_back(std::move(id));
        }
        if (!config_.agent_socket.empty()) {
            agent_ = std::make_unique<AgentClient>(config_.agent_socket, std::chrono::seconds(120),
                                                   config_.agent_wait);
            std::vector<Bytes> chosen;
            for (const auto &f : files)
                chosen.push_back(f.key_blob);
            identities_ = agentIdentities(*agent_, chosen, config_.agent_only_chosen,
                                          config_.log ? config_.log : LogSink([](std::string) {}));
        }
        // A key the agent holds is signed there, so its file's passphrase is never asked.
        for (auto &f : files) {
            bool in_agent = std::any_of(identities_.begin(), identities_.end(), [&](const Identity &a) {
                return a.key_blob == f.key_blob && a.certificate.has_value() == f.certificate.has_value() &&
                       (!a.certificate || a.certificate->blob == f.certificate->blob);
            });
            if (!in_agent || f.key_blob.empty())
                identities_.push_back(std::move(f));
        }
    }
    if (identity_ >= identities_.size())
        return false;
    passphrase_tries_ = 0;
    offerIdentity();
    return true;
}

void Authenticator::offerIdentity()
{
    Identity &id = identities_[identity_];
    if (id.key_blob.empty()) {
        // The file shows no public key: decrypt it first.
        after_passphrase_ = AfterPassphrase::Query;
        return askPassphrase(false);
    }
    choice_ = chooseSignature(id, transport_.serverSigAlgs());
    if (!choice_) {
        log("Skipping " + id.label + ": no signature algorithm for it");
        identity_++;
        return tryNext();
    }
    log("Offering " + id.label + " (" + choice_->announce + ")");
    stage_ = Stage::KeyQuery;
    const Bytes &blob = id.certificate ? id.certificate->blob : id.key_blob;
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
    if (s == KeyFileStatus::Ok)
        s = loadKeyFile(text.view(), passphrase, key);
    if (s == KeyFileStatus::Ok && !id.key_blob.empty() && key->publicBlob() != id.key_blob)
        s = KeyFileStatus::Malformed;
    if (s == KeyFileStatus::Ok) {
        if (id.key_blob.empty())
            id.key_blob = key->publicBlob();
        id.key = std::move(key);
        return true;
    }
    wrong = s == KeyFileStatus::WrongPassphrase;
    if (!wrong)
        log("Unable to use " + id.label + ": " + std::string(keyFileStatusText(s)));
    return false;
}

void Authenticator::signIdentity()
{
    Identity &id = identities_[identity_];
    if (id.source == Identity::Source::KeyFile && !id.key) {
        if (id.encrypted) {
            after_passphrase_ = AfterPassphrase::Sign;
            return askPassphrase(false);
        }
        bool wrong = false;
        if (!loadIdentity(nullptr, wrong)) {
            identity_++;
            return tryNext();
        }
    }
    const Bytes &blob = id.certificate ? id.certificate->blob : id.key_blob;
    auto fields = [&](SecretWriter &w) {
        w.boolean(true);
        w.string(choice_->announce);
        w.string(blob);
    };
    SecretBytes signed_data;
    SecretWriter sw(signed_data);
    sw.string(transport_.sessionId());
    sw.u8(msg::kUserauthRequest);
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
        log("Unable to sign with " + id.label + (id.key ? std::string() : ": " + agent_->problem()));
        identity_++;
        return tryNext();
    }
    stage_ = Stage::KeySigned;
    sendRequest("publickey", [&](SecretWriter &w) {
        fields(w);
        w.string(*signature);
    });
}

void Authenticator::askPassphrase(bool again)
{
    PromptRequest p;
    p.kind = PromptKind::Passphrase;
    p.name = "SSH key passphrase";
    p.instruction = again ? "Wrong passphrase." : "";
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
        if (wrong && ++passphrase_tries_ < config_.attempts)
            return askPassphrase(true);
        if (wrong)
            log("Wrong passphrase for " + identities_[identity_].label);
        identity_++;
        return tryNext();
    }
    if (after_passphrase_ == AfterPassphrase::Query)
        return offerIdentity();
    signIdentity();
}

// ---- password ----

void Authenticator::askPassword(bool again)
{
    PromptRequest p;
    p.kind = PromptKind::Password;
    p.to_server = true;
    p.name = "SSH password";
    p.instruction = again ? "Permission denied, please try again." : "";
    p.prompts.push_back({config_.user + "@" + config_.host + "'s password: ", false});
    ask(std::move(p));
}

void Authenticator::answerPassword(PromptAnswers answers)
{
    if (!answers || answers->size() != 1)
        return finish(AuthStatus::Cancelled, "Authentication cancelled");
    stage_ = Stage::Password;
    sendRequest("password", [&](SecretWriter &w) {
        w.boolean(false);
        w.string(answers->front().view());
    });
}

// ---- keyboard-interactive ----

void Authenticator::startKeyboard()
{
    stage_ = Stage::Keyboard;
    keyboard_prompts_ = 0;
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
    p.kind = PromptKind::KeyboardInteractive;
    p.from_server = p.to_server = true;
    p.name = sanitisePeerText(name, kMaxPeerText);
    p.instruction = sanitisePeerText(instruction, kMaxPeerText, true);
    for (uint32_t i = 0; i < count; i++) {
        std::string_view text;
        bool echo = false;
        if (!r.text(text) || !r.boolean(echo))
            return protocolError("Malformed keyboard-interactive request");
        if (p.prompts.size() < kMaxPrompts + 1)
            p.prompts.push_back({sanitisePeerText(text, kMaxPeerText), echo});
    }
    if (!r.done())
        return protocolError("Malformed keyboard-interactive request");
    if (count > kMaxPrompts) {
        // More than can be shown at once: give the method up rather than answer blindly.
        log("The server asks " + std::to_string(count) + " questions at once; keyboard-interactive given up");
        exhausted_.push_back(AuthMethod::KeyboardInteractive);
        return tryNext();
    }
    keyboard_prompts_ = count;
    // A round with nothing to show or ask is answered at once.
    if (count == 0 && p.name.empty() && p.instruction.empty())
        return answerKeyboard(std::vector<SecretBytes>{});
    ask(std::move(p));
}

void Authenticator::answerKeyboard(PromptAnswers answers)
{
    if (!answers || answers->size() != keyboard_prompts_)
        return finish(AuthStatus::Cancelled, "Authentication cancelled");
    SecretBytes m;
    SecretWriter w(m);
    w.u8(kInfoResponse);
    w.u32(static_cast<uint32_t>(answers->size()));
    for (const auto &a : *answers)
        w.string(a.view());
    transport_.send(std::move(m));
}

// ---- shared ----

void Authenticator::onMethodMessage(Reader &r)
{
    if (stage_ == Stage::Keyboard)
        return onInfoRequest(r);
    if (stage_ == Stage::Password) {
        std::string_view text, language;
        if (!r.text(text) || !r.text(language) || !r.done())
            return protocolError("Malformed password change request");
        log("The server asks for a new password (" + sanitisePeerText(text) +
            "); changing it here is not supported");
        exhausted_.push_back(AuthMethod::Password);
        return tryNext();
    }
    if (stage_ == Stage::KeyQuery) {
        const Identity &id = identities_[identity_];
        std::string_view alg;
        ByteView blob;
        const Bytes &sent = id.certificate ? id.certificate->blob : id.key_blob;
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
    if (!awaiting_ || stage_ == Stage::Done)
        return;
    PromptKind kind = *awaiting_;
    awaiting_.reset();
    switch (kind) {
    case PromptKind::Passphrase: return answerPassphrase(std::move(answers));
    case PromptKind::Password: return answerPassword(std::move(answers));
    case PromptKind::KeyboardInteractive: return answerKeyboard(std::move(answers));
    }
}

} // namespace ssh
