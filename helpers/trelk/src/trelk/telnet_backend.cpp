/*
 * Telnet (telnet_backend.h): the receive state machine, option negotiation with a guard
 * against answering our own requests, and the subnegotiation replies.
 */
#include "trelk/telnet_backend.h"

#include "route/proxy_client.h"
#include "trelk/raw_backend.h"

namespace trelk {

namespace {

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, NOP = 241,
                        SE = 240;
constexpr unsigned char TTYPE = 24, NAWS = 31, TSPEED = 32, OLD_ENVIRON = 36, NEW_ENVIRON = 39;
constexpr unsigned char ECHO_OPT = 1, SGA = 3;
constexpr unsigned char IS = 0, SEND = 1;
// Environment codes: the new option and RFC 1408 use VAR 0 and VALUE 1; BSD swapped them.
constexpr unsigned char ENV_VAR = 0, ENV_VALUE = 1, ENV_ESC = 2, ENV_USERVAR = 3;

bool weSupport(unsigned char option)
{
    return option == NAWS || option == TTYPE || option == TSPEED || option == NEW_ENVIRON ||
           option == OLD_ENVIRON || option == SGA;
}

bool theySupport(unsigned char option) { return option == ECHO_OPT || option == SGA; }

std::string doubledIAC(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        out += c;
        if (static_cast<unsigned char>(c) == IAC)
            out += c;
    }
    return out;
}

} // namespace

TelnetBackend::TelnetBackend(const BackendContext &context)
    : loop_(context.loop), events_(context.events), settings_(context.settings), host_(context.host),
      size_(helper::windowSize())
{
}

void TelnetBackend::start()
{
    route::OpenedConnection opened = route::openConnection(loop_, events_, settings_);
    auto handlers = tcpHandlers(host_);
    handlers.data = [this](std::string_view bytes) { received(bytes); };
    stream_ = std::make_unique<ByteStream>(loop_, host_, opened.fd, std::move(handlers));
    events_.log("Connected to " + settings_.host);
    if (!settings_.telnetPassive)
        offerOptions();
    scheduleKeepalive();
    if (!opened.firstBytes.empty())
        received(opened.firstBytes);
}

void TelnetBackend::scheduleKeepalive()
{
    if (settings_.keepaliveSeconds <= 0)
        return;
    keepalive_ = loop_.after(std::chrono::seconds(settings_.keepaliveSeconds), [this] {
        stream_->write(std::string{static_cast<char>(IAC), static_cast<char>(NOP)});
        scheduleKeepalive();
    });
}

void TelnetBackend::command(unsigned char verb, unsigned char option)
{
    stream_->write(std::string{static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)});
}

void TelnetBackend::subnegotiate(unsigned char option, std::string body)
{
    std::string frame{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(option)};
    frame += doubledIAC(body);
    frame += std::string{static_cast<char>(IAC), static_cast<char>(SE)};
    stream_->write(frame);
}

// Our opening offers; a passive session makes them only once the server has negotiated.
void TelnetBackend::offerOptions()
{
    if (offered_)
        return;
    offered_ = true;
    for (unsigned char option : {NAWS, TSPEED, TTYPE, NEW_ENVIRON, SGA})
        if (!we_[option] && !askedWill_[option]) {
            askedWill_[option] = true;
            command(WILL, option);
        }
    for (unsigned char option : {ECHO_OPT, SGA})
        if (!they_[option] && !askedDo_[option]) {
            askedDo_[option] = true;
            command(DO, option);
        }
}

void TelnetBackend::negotiation(unsigned char verb, unsigned char option)
{
    bool echoBefore = autoEcho(), editBefore = autoEdit();
    // An answer to our own request is not answered again; that is what stops option loops.
    switch (verb) {
    case WILL:
        if (!theySupport(option)) {
            command(DONT, option);
        } else if (!they_[option]) {
            they_[option] = true;
            if (!askedDo_[option])
                command(DO, option);
        }
        askedDo_[option] = false;
        break;
    case WONT:
        if (they_[option]) {
            they_[option] = false;
            if (!askedDo_[option])
                command(DONT, option);
        }
        askedDo_[option] = false;
        break;
    case DO:
        if (!weSupport(option)) {
            command(WONT, option);
        } else if (!we_[option]) {
            we_[option] = true;
            if (!askedWill_[option])
                command(WILL, option);
            optionActivated(option);
        }
        askedWill_[option] = false;
        break;
    case DONT:
        if (we_[option]) {
            we_[option] = false;
            if (!askedWill_[option])
                command(WONT, option);
        }
        askedWill_[option] = false;
        break;
    }
    if (settings_.telnetPassive)
        offerOptions(); // the server spoke first: now make our own offers
    if (echoBefore != autoEcho() || editBefore != autoEdit())
        host_.lineModesChanged();
}

void TelnetBackend::optionActivated(unsigned char option)
{
    if (option == NAWS)
        resize(size_);
}

void TelnetBackend::resize(const helper::WindowSize &size)
{
    size_ = size;
    if (!we_[NAWS])
        return;
    std::string body{static_cast<char>(size.columns >> 8), static_cast<char>(size.columns & 0xFF),
                     static_cast<char>(size.rows >> 8), static_cast<char>(size.rows & 0xFF)};
    subnegotiate(NAWS, body);
}

std::string TelnetBackend::environmentReply(unsigned char option) const
{
    bool bsd = option == OLD_ENVIRON && !settings_.telnetRFCEnvironment;
    char var = static_cast<char>(bsd ? ENV_VALUE : ENV_VAR);
    char value = static_cast<char>(bsd ? ENV_VAR : ENV_VALUE);
    auto escaped = [&](const std::string &text) {
        std::string out;
        for (char c : text) {
            unsigned char b = static_cast<unsigned char>(c);
            if (b == ENV_VAR || b == ENV_VALUE || b == ENV_ESC || b == ENV_USERVAR)
                out += static_cast<char>(ENV_ESC);
            out += c;
        }
        return out;
    };
    std::string body(1, static_cast<char>(IS));
    for (const auto &[name, text] : settings_.environment)
        body += var + escaped(name) + value + escaped(text);
    if (!settings_.user.empty())
        body += var + std::string("USER") + value + escaped(settings_.user);
    return body;
}

void TelnetBackend::subnegotiation(const std::string &body)
{
    if (body.size() < 2 || static_cast<unsigned char>(body[1]) != SEND)
        return;
    unsigned char option = static_cast<unsigned char>(body[0]);
    if (!we_[option])
        return; // only options we agreed to perform are answered
    switch (option) {
    case TTYPE: subnegotiate(TTYPE, std::string(1, static_cast<char>(IS)) + settings_.terminalType); break;
    case TSPEED: subnegotiate(TSPEED, std::string(1, static_cast<char>(IS)) + settings_.terminalSpeed); break;
    case NEW_ENVIRON:
    case OLD_ENVIRON: subnegotiate(option, environmentReply(option)); break;
    default: break;
    }
}

void TelnetBackend::received(std::string_view bytes)
{
    std::string data;
    for (char c : bytes) {
        unsigned char b = static_cast<unsigned char>(c);
        switch (state_) {
        case State::data:
            if (b == IAC) {
                state_ = State::iac;
            } else if (!(afterCR_ && b == 0)) { // CR NUL is a bare CR
                data += c;
            }
            afterCR_ = b == '\r';
            break;
        case State::iac:
            if (b == IAC) {
                data += c;
                state_ = State::data;
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                verb_ = b;
                state_ = State::verb;
            } else if (b == SB) {
                sb_.clear();
                state_ = State::sb;
            } else {
                state_ = State::data; // NOP, GA, data mark and the rest carry nothing for us
            }
            break;
        case State::verb:
            state_ = State::data;
            if (!data.empty())
                host_.deliver(data), data.clear();
            negotiation(verb_, b);
            break;
        case State::sb:
        case State::sbData:
            if (b == IAC)
                state_ = State::sbIac;
            else if (sb_.size() < 4096) // an endless subnegotiation is cut, not stored
                sb_ += c;
            break;
        case State::sbIac:
            if (b == SE) {
                state_ = State::data;
                subnegotiation(sb_);
            } else {
                if (b == IAC && sb_.size() < 4096)
                    sb_ += c;
                state_ = State::sbData;
            }
            break;
        }
    }
    if (!data.empty())
        host_.deliver(data);
}

void TelnetBackend::send(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i++) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == IAC) {
            out += "\xFF\xFF";
        } else if (b == '\r') {
            // Return is the Telnet new line (CR LF), or CR NUL for a bare carriage return.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                out += "\r\n", i++;
            else
                out += settings_.telnetNewLine ? std::string("\r\n") : std::string("\r\0", 2);
        } else {
            out += static_cast<char>(b);
        }
    }
    stream_->write(out);
}

} // namespace trelk
