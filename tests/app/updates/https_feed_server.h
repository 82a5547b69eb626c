/*
 * A feed served over https on a loopback port from the registry, under a certificate of a
 * throwaway authority made for it that the process's default TLS configuration trusts while the
 * server lives. Each connection is answered, once its request has come, by the answer given, on
 * a thread of the server's own: it writes as fast as the network takes, whatever the test's
 * thread is doing. Beside it, an address whose TLS never begins.
 */
#pragma once

#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace app_test {

// A server listening on a loopback port, on a thread of its own, which hands each connection it
// takes to `take` there; the connections are the server's children and close with it.
class FeedListener {
public:
    using Take = std::function<void(QTcpSocket *)>;

    // On `port`, or a free one from the registry when it is 0.
    FeedListener(QTcpServer *server, int port, Take take);
    ~FeedListener();
    FeedListener(const FeedListener &) = delete;
    FeedListener &operator=(const FeedListener &) = delete;

    QUrl url() const;
    int port() const { return port_; }
    // No new connections from here on; those taken stay open.
    void stopListening();

private:
    QThread thread_;
    QTcpServer *server_; // lives on thread_
    int port_;
};

class HttpsFeedServer {
public:
    using Answer = std::function<void(QSslSocket &)>;

    // On `port`, or a free one from the registry when it is 0.
    explicit HttpsFeedServer(Answer answer, int port = 0);
    ~HttpsFeedServer();
    HttpsFeedServer(const HttpsFeedServer &) = delete;
    HttpsFeedServer &operator=(const HttpsFeedServer &) = delete;

    QUrl url() const { return listener_->url(); }
    // The bytes of answers written to the network so far.
    qint64 written() const { return written_.load(); }

    // A whole answer: its length, then `body`.
    static Answer document(const QByteArray &body);
    // A kilobyte announced, then a byte every `pause`, for as long as the client stays.
    static Answer trickle(std::chrono::milliseconds pause);
    // No length announced, and bytes for as long as the client reads them.
    static Answer endless();
    // `length` announced, and not a byte of it sent.
    static Answer announcing(qint64 length);
    // Not even a header.
    static Answer silence();

private:
    void answerOnRequest(QSslSocket *socket);

    Answer answer_;
    QSslConfiguration trustedBefore_;
    std::atomic<qint64> written_ = 0;
    std::unique_ptr<FeedListener> listener_;
};

// A feed address that takes connections and never begins TLS: each one is held open, unread,
// for as long as this lives, so a client's handshake waits for good.
class StalledHandshakeServer {
public:
    StalledHandshakeServer();

    QUrl url() const { return listener_.url(); }
    int port() const { return listener_.port(); }
    // Connections taken so far, and those of them the client has not closed.
    int connections() const { return connections_.load(); }
    int openConnections() const { return open_.load(); }
    void stopListening() { listener_.stopListening(); }

private:
    std::atomic<int> connections_ = 0;
    std::atomic<int> open_ = 0;
    FeedListener listener_;
};

} // namespace app_test
