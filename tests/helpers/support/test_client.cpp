/*
 * The test client's loop and its minimal higher-layer messages (see test_client.h).
 */
#include "test_client.h"

#include "sshd_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/pem.h>

#include <chrono>
#include <cstdio>

#include "ssh/base/bytes.h"
#include "ssh/connection/session_channel.h"

namespace sshtest {

using ssh::SecretBytes;
using ssh::SecretWriter;

int connectLoopback(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

ssh::TransportConfig withPort(ssh::TransportConfig config, int port)
{
    config.port = static_cast<uint16_t>(port);
    return config;
}

SecretBytes message(uint8_t type, const std::function<void(SecretWriter &)> &body)
{
    SecretBytes m;
    SecretWriter w(m);
    w.u8(type);
    body(w);
    return m;
}

} // namespace

TestClient::TestClient(int port, ssh::TransportConfig config, HostKeyPolicy policy)
    : TestClient(Stream{connectLoopback(port)}, withPort(std::move(config), port), policy)
{
}

TestClient::TestClient(Stream stream, ssh::TransportConfig config, HostKeyPolicy policy) : policy_(policy)
{
    config.host = config.host.empty() ? "127.0.0.1" : config.host;
    loop_ = std::make_unique<helper::EventLoop>();
    transport_ = std::make_unique<ssh::Transport>(std::move(config));
    driver_ = std::make_unique<ssh::PollDriver>(stream.fd, *transport_, [this] { drainEvents(); });
    group_ = std::make_unique<ssh::PollGroup>(
        *driver_, [this] { drainEvents(); },
        [this] {
            if (connection_)
                connection_->pump();
        });
    transport_->start();
    joined_ = loop_->join(*this);
}

TestClient::~TestClient() = default;

void TestClient::alsoRun(TestClient *other) { otherJoined_ = loop_->join(*other); }

int TestClient::timeoutMs() const
{
    // Conditions outside the loop (a server's log, a child's exit) are looked at again this often.
    constexpr int kLongestWaitMs = 50;
    int wait = group_->timeoutMs();
    return wait < 0 || wait > kLongestWaitMs ? kLongestWaitMs : wait;
}

ssh::Connection &TestClient::connection()
{
    if (!connection_) {
        link_ = std::make_unique<ssh::TransportLink>(*transport_);
        connection_ = std::make_unique<ssh::Connection>(*link_);
        connection_->setLog([this](std::string line) { log_lines.push_back(std::move(line)); });
        group_->add(&connection_->logCounts());
    }
    return *connection_;
}

void TestClient::drainEvents()
{
    while (auto e = transport_->nextEvent()) {
        std::visit(
            [&](auto &&ev) {
                using T = std::decay_t<decltype(ev)>;
                if constexpr (std::is_same_v<T, ssh::event::Log>) {
                    log_lines.push_back(ev.text);
                } else if constexpr (std::is_same_v<T, ssh::event::HostKey>) {
                    offer = ev.offer;
                    if (policy_ == HostKeyPolicy::Accept)
                        transport_->acceptHostKey();
                    if (policy_ == HostKeyPolicy::Refuse)
                        transport_->disconnect("Host key refused", ssh::Error::hostKeyRejected);
                } else if constexpr (std::is_same_v<T, ssh::event::Ready>) {
                    ready = true;
                } else if constexpr (std::is_same_v<T, ssh::event::RekeyStarted>) {
                    rekeys_started.push_back(ev.reason);
                } else if constexpr (std::is_same_v<T, ssh::event::WeakAlgorithms>) {
                    weak_exchanges.push_back(ev.algorithms);
                    if (!hold_weak_algorithms)
                        transport_->acceptAlgorithms();
                } else if constexpr (std::is_same_v<T, ssh::event::RekeyDone>) {
                    rekeys_done++;
                    if (on_rekey_done)
                        on_rekey_done();
                } else if constexpr (std::is_same_v<T, ssh::event::Packet>) {
                    if (connection_ && ssh::Connection::owns(ev.payload[0]))
                        connection_->handle(ev.payload.view());
                    else
                        packets_.push_back(std::move(ev.payload));
                } else if constexpr (std::is_same_v<T, ssh::event::Closed>) {
                    closed = ev;
                }
            },
            *e);
    }
    if (hold_input)
        driver_->holdInput(hold_input());
}

bool TestClient::runUntil(const std::function<bool()> &pred, int timeout_ms)
{
    bool expired = false;
    const helper::Registration timer =
        loop_->after(std::chrono::milliseconds(timeout_ms), [&] { expired = true; });
    bool met = false;
    loop_->runUntil([&] {
        drainEvents();
        met = pred();
        return met || driver_->finished() || expired;
    });
    return met;
}

bool TestClient::connectReady(int timeout_ms)
{
    return runUntil([&] { return ready; }, timeout_ms);
}

std::optional<SecretBytes> TestClient::takePacket(uint8_t type, int timeout_ms)
{
    std::optional<SecretBytes> found;
    runUntil(
        [&] {
            for (auto it = packets_.begin(); it != packets_.end(); ++it) {
                if ((*it)[0] != type)
                    continue;
                found = std::move(*it);
                packets_.erase(it);
                return true;
            }
            return false;
        },
        timeout_ms);
    return found;
}

bool TestClient::serviceRequest(const std::string &service)
{
    transport_->send(message(5, [&](SecretWriter &w) { w.string(service); }));
    return takePacket(6).has_value();
}

int TestClient::authNone(const std::string &user)
{
    transport_->send(message(50, [&](SecretWriter &w) {
        w.string(user);
        w.string("ssh-connection");
        w.string("none");
    }));
    int reply = -1;
    runUntil([&] {
        for (auto it = packets_.begin(); it != packets_.end(); ++it) {
            if ((*it)[0] != 51 && (*it)[0] != 52)
                continue;
            reply = (*it)[0];
            packets_.erase(it);
            return true;
        }
        return false;
    });
    return reply;
}

bool TestClient::authPublickey(const std::string &user, const std::string &key_path)
{
    FILE *f = fopen(key_path.c_str(), "r");
    if (!f)
        return false;
    EVP_PKEY *key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    fclose(f);
    if (!key)
        return false;
    uint8_t pub[32];
    size_t publen = sizeof pub;
    EVP_PKEY_get_raw_public_key(key, pub, &publen);
    ssh::Bytes blob;
    ssh::Writer bw(blob);
    bw.string("ssh-ed25519");
    bw.string(ssh::ByteView(pub, publen));
    auto fields = [&](SecretWriter &w) {
        w.string(user);
        w.string("ssh-connection");
        w.string("publickey");
        w.boolean(true);
        w.string("ssh-ed25519");
        w.string(blob);
    };
    SecretBytes to_sign;
    SecretWriter sw(to_sign);
    sw.string(transport_->sessionId());
    sw.u8(50);
    fields(sw);
    uint8_t sig[64];
    size_t siglen = sizeof sig;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, sig, &siglen, to_sign.data(), to_sign.size());
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    ssh::Bytes sigblob;
    ssh::Writer sgw(sigblob);
    sgw.string("ssh-ed25519");
    sgw.string(ssh::ByteView(sig, siglen));
    transport_->send(message(50, [&](SecretWriter &w) {
        fields(w);
        w.string(sigblob);
    }));
    return takePacket(52).has_value();
}

ssh::AuthStatus TestClient::authenticate(ssh::Authenticator &auth, int timeout_ms)
{
    auth.start();
    runUntil(
        [&] {
            for (auto it = packets_.begin(); it != packets_.end();) {
                if (!ssh::Authenticator::takes((*it)[0])) {
                    ++it;
                    continue;
                }
                SecretBytes p = std::move(*it);
                it = packets_.erase(it);
                auth.handle(p);
            }
            return auth.status() != ssh::AuthStatus::inProgress;
        },
        timeout_ms);
    return auth.status();
}

bool TestClient::sendIgnore(size_t bytes) { return transport_->sendIgnore(bytes) == ssh::Error::none; }

std::optional<std::string> TestClient::exec(const std::string &command,
                                            const std::function<void(size_t)> &on_data)
{
    std::string out;
    bool started = false, closed_channel = false;
    ssh::SessionSpec spec;
    spec.start = ssh::SessionSpec::Start::exec;
    spec.command = command;
    ssh::SessionChannel::Callbacks cb;
    cb.output = [&](ssh::ByteView data, bool) {
        out.append(ssh::asText(data));
        if (on_data)
            on_data(out.size());
    };
    cb.started = [&](bool ok) { started = ok; };
    cb.closed = [&] { closed_channel = true; };
    ssh::SessionChannel session(connection(), spec, cb);
    if (!runUntil([&] { return closed_channel; }, 60000) || !started)
        return std::nullopt;
    return out;
}

bool TestClient::hasLog(const std::string &needle) const
{
    for (const auto &l : log_lines)
        if (l.find(needle) != std::string::npos)
            return true;
    return false;
}

std::string TestClient::logs() const
{
    std::string all;
    for (const auto &l : log_lines)
        all += l + "\n";
    if (closed)
        all += "closed: " + closed->message + "\n";
    return all;
}

} // namespace sshtest
