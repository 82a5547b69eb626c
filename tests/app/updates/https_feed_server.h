/*
 * A feed served over https on a loopback port from the registry, under a certificate of a
 * throwaway authority made for it that the process's default TLS configuration trusts while the
 * server lives. Each connection is answered, once its request has come, by the answer given, on
 * a thread of the server's own: it writes as fast as the network takes, whatever the test's
 * thread is doing.
 */
#pragma once

#include <QSslConfiguration>
#include <QSslServer>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>

namespace app_test {

class HttpsFeedServer {
public:
    using Answer = std::function<void(QSslSocket &)>;

    explicit HttpsFeedServer(Answer answer);
    ~HttpsFeedServer();
    HttpsFeedServer(const HttpsFeedServer &) = delete;
    HttpsFeedServer &operator=(const HttpsFeedServer &) = delete;

    QUrl url() const;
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
    QThread thread_;
    QSslServer *server_; // lives on thread_
    int port_ = 0;
    std::atomic<qint64> written_ = 0;
};

} // namespace app_test
