/*
 * The SSH session (ssh_backend.h).
 */
#include "trelk/ssh_backend.h"

#include "helper/helper_exit.h"
#include "route/ssh_login.h"
#include "route/ssh_prompts.h"

#include <csignal>

namespace trelk {

namespace {

// User input queued on the session channel beyond which the terminal is not read.
constexpr std::size_t inputHigh = 256 * 1024;

// The exit status for a command ended by a signal: 128 and the signal's number, as shells do.
int signalStatus(const std::string &name)
{
    static const struct {
        const char *name;
        int number;
    } signals[] = {{"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"ILL", SIGILL},
                   {"ABRT", SIGABRT}, {"FPE", SIGFPE},   {"KILL", SIGKILL}, {"SEGV", SIGSEGV},
                   {"PIPE", SIGPIPE}, {"ALRM", SIGALRM}, {"TERM", SIGTERM}, {"USR1", SIGUSR1},
                   {"USR2", SIGUSR2}};
    for (const auto &entry : signals)
        if (name == entry.name)
            return 128 + entry.number;
    return 1;
}

ssh::ByteView bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

} // namespace

// Runs on every turn of the connection's loop: keepalives, and the user's input let in again
// once the session channel's queue went down.
class SshBackend::Pump : public ssh::PollSource {
public:
    explicit Pump(SshBackend &backend) : backend_(backend) {}
    std::optional<ssh::Millis> nextDeadline() const override
    {
        return backend_.keepalive_ ? backend_.keepalive_->nextDeadline() : std::nullopt;
    }
    void tick() override { backend_.turn(); }

private:
    SshBackend &backend_;
};

SshBackend::SshBackend(const BackendContext &context)
    : loop_(context.loop), events_(context.events), settings_(context.settings), options_(context.sshOptions),
      host_(context.host)
{
}

SshBackend::~SshBackend() = default;

void SshBackend::start()
{
    route::SshStream stream = route::openSshStream(loop_, events_, settings_);
    via_ = std::move(stream.carrier);
    route::SshLoginResult login = route::loginSsh(
        loop_, events_, settings_.ssh, route::destinationEndpoint(settings_), stream.fd, stream.firstBytes);
    link_ = std::move(login.link);
    askToBegin(login.answeredPrompts || stream.answeredPrompts);

    pump_ = std::make_unique<Pump>(*this);
    pumped_ = link_->addSource(*pump_);
    if (settings_.keepaliveSeconds > 0)
        keepalive_ = std::make_unique<ssh::Keepalive>(link_->connection(),
                                                      std::chrono::seconds(settings_.keepaliveSeconds),
                                                      ssh::KeepaliveKind::ignore);
    bool agentForwarding = false;
    forwarding_ = startLinkForwarding(options_, *link_, agentForwarding);
    rekeyRequests_ = events_.onRekeyRequest([this] { onRekeyRequest(); });
    events_.sendRekeyCapability(1);
    linkEvents_ = link_->onEvent([this](ssh::Event &event) { onEvent(event); });
    if (!options_.noShell)
        openSession(agentForwarding);
}

bool SshBackend::startsShell() const { return !options_.noShell && !options_.remoteCommand; }

bool SshBackend::editsLocally() const { return startsShell() && !options_.allocatePty; }

// The user sees where the login ends and the session begins: one local question that only
// continues or cancels, after answered prompts and before every interactive shell, so text the
// server sends first can never pass for the application's own. Commands that answered nothing
// start unasked. Meanwhile the link serves the server (route/ssh_link.h): its requests are
// answered, and its end, or data for a channel not open yet, withdraws the question.
void SshBackend::askToBegin(bool answeredPrompts)
{
    route::SshPrompter prompter(loop_, events_, route::SshPrompter::Scope::destination);
    if (!(answeredPrompts || startsShell()) || !prompter.native())
        return;
    ssh::PromptRequest request;
    request.kind = ssh::PromptKind::passphrase; // neither to nor from the server
    request.name = "Access granted";
    request.prompts = {{"Press Return to begin session. ", false}};
    if (!prompter.ask(request)) {
        events_.reportEnd("Session start cancelled");
        throw helper::HelperExit{1};
    }
}

void SshBackend::openSession(bool agentForwarding)
{
    const SshSessionOptions &s = options_;
    ssh::SessionSpec spec;
    spec.holdWindow = true;
    spec.forwardAgent = agentForwarding;
    spec.env = settings_.environment;
    if (s.remoteCommand) {
        spec.start = ssh::SessionSpec::Start::exec;
        spec.command = *s.remoteCommand;
    }
    if (s.allocatePty) {
        helper::WindowSize size = helper::windowSize();
        ssh::PtyRequest pty;
        pty.term = settings_.terminalType.empty() ? "xterm" : settings_.terminalType;
        pty.columns = static_cast<std::uint32_t>(size.columns);
        pty.rows = static_cast<std::uint32_t>(size.rows);
        pty.widthPx = static_cast<std::uint32_t>(size.xPixels);
        pty.heightPx = static_cast<std::uint32_t>(size.yPixels);
        spec.pty = pty;
    }
    ssh::SessionChannel::Callbacks callbacks;
    callbacks.output = [this](ssh::ByteView data, bool) {
        host_.deliver(std::string_view(reinterpret_cast<const char *>(data.data()), data.size()));
        if (host_.terminalFull())
            owedWindow_ += data.size();
        else
            session_->consumed(data.size());
    };
    callbacks.started = [this](bool ok) {
        if (ok) {
            events_.log("Started a shell/command");
            return;
        }
        for (const std::string &refusal : session_->refusals())
            events_.log(refusal);
        fail("Server refused to start a shell/command");
    };
    callbacks.closed = [this] { sessionClosed(); };
    session_ =
        std::make_unique<ssh::SessionChannel>(link_->connection(), std::move(spec), std::move(callbacks));
}

void SshBackend::sessionClosed()
{
    int status = 1;
    if (session_->exitStatus()) {
        status = static_cast<int>(*session_->exitStatus() & 0xFF);
    } else if (const auto &signal = session_->exitSignal()) {
        events_.log("Remote process ended with signal " + signal->name);
        status = signalStatus(signal->name);
    }
    tellUnsent();
    // The status ends the helper; the application logs the session's end as it completes.
    ending_ = true;
    host_.ended(status);
}

void SshBackend::onEvent(ssh::Event &event)
{
    if (auto *closed = std::get_if<ssh::event::Closed>(&event)) {
        if (ending_)
            return;
        // Once the server said how the command ended, a connection it then drops without closing
        // the channel is the session's end, not a lost connection.
        if (session_ && (session_->exitStatus() || session_->exitSignal())) {
            events_.logEnd(route::closedSentence(*closed));
            sessionClosed();
            return;
        }
        fail(route::closedSentence(*closed));
    }
    if (std::holds_alternative<ssh::event::RekeyDone>(event) && rekeyAsked_) {
        rekeyAsked_ = false;
        events_.sendRekeyResult(0);
    }
}

void SshBackend::fail(const std::string &sentence)
{
    events_.logEnd(sentence);
    tellUnsent();
    throw helper::FatalError(sentence);
}

// Typed text the session channel kept and can no longer send is told, so it is not lost unsaid.
void SshBackend::tellUnsent()
{
    if (const std::size_t unsent = session_ ? session_->unsent() : 0)
        events_.log(std::to_string(unsent) + " typed bytes were not sent");
}

void SshBackend::onRekeyRequest()
{
    if (link_->transport().rekeying()) {
        events_.sendRekeyResult(2);
        return;
    }
    rekeyAsked_ = true;
    link_->transport().requestRekey();
}

void SshBackend::turn()
{
    if (keepalive_)
        keepalive_->tick();
    if (inputHeld_ && acceptsInput()) {
        inputHeld_ = false;
        host_.backendWritable();
    }
}

// What is typed while the channel is still opening waits in its queue, in order, and goes out
// once the server confirms it, behind the session's requests; the queue's bound holds the
// terminal meanwhile. A channel refused or closing drops what it holds, which the end counts.
void SshBackend::send(std::string_view bytes)
{
    if (!session_)
        return; // forwarding only: typed bytes have nowhere to go
    session_->write(bytesOf(bytes));
    if (!acceptsInput())
        inputHeld_ = true;
}

bool SshBackend::acceptsInput() const { return !session_ || session_->queued() < inputHigh; }

void SshBackend::resize(const helper::WindowSize &size)
{
    if (session_ && options_.allocatePty)
        session_->windowChange(
            static_cast<std::uint32_t>(size.columns), static_cast<std::uint32_t>(size.rows),
            static_cast<std::uint32_t>(size.xPixels), static_cast<std::uint32_t>(size.yPixels));
}

void SshBackend::resumeReading()
{
    if (session_ && owedWindow_ > 0) {
        session_->consumed(owedWindow_);
        owedWindow_ = 0;
    }
}

} // namespace trelk
