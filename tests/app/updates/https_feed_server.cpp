/*
 * The throwaway authority and its certificate for 127.0.0.1, made with OpenSSL for each server,
 * and the server's answers.
 */
#include "https_feed_server.h"

#include "../../helpers/support/port_registry.h"

#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>

namespace app_test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// A certificate for `subjectKey` named `name`, signed by `issuerKey` as `issuer` (itself when
// there is none), with the given extensions.
Certificate certify(EVP_PKEY *subjectKey, const char *name, X509 *issuer, EVP_PKEY *issuerKey,
                    std::initializer_list<std::pair<int, const char *>> extensions)
{
    Certificate certificate(X509_new(), X509_free);
    X509 *made = certificate.get();
    X509_set_version(made, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made), issuer ? 2 : 1);
    X509_gmtime_adj(X509_getm_notBefore(made), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made), 24 * 3600);
    X509_set_pubkey(made, subjectKey);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(made), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(name), -1, -1, 0);
    X509_set_issuer_name(made, X509_get_subject_name(issuer ? issuer : made));
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : made, made, nullptr, nullptr, 0);
    for (const auto &[nid, value] : extensions) {
        X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(made, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(made, issuerKey, EVP_sha256());
    return certificate;
}

QByteArray pem(const std::function<int(BIO *)> &write)
{
    BIO *memory = BIO_new(BIO_s_mem());
    write(memory);
    char *bytes = nullptr;
    const long length = BIO_get_mem_data(memory, &bytes);
    QByteArray text(bytes, int(length));
    BIO_free(memory);
    return text;
}

struct Credentials {
    QSslCertificate authority;
    QSslCertificate certificate;
    QSslKey key;
};

Credentials throwawayCredentials()
{
    const Key authorityKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const Certificate authority =
        certify(authorityKey.get(), "Throwaway feed authority", nullptr, authorityKey.get(),
                {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign"}});
    const Certificate certificate = certify(key.get(), "127.0.0.1", authority.get(), authorityKey.get(),
                                            {{NID_basic_constraints, "CA:FALSE"},
                                             {NID_subject_alt_name, "IP:127.0.0.1"},
                                             {NID_ext_key_usage, "serverAuth"}});
    return {QSslCertificate(pem([&](BIO *out) { return PEM_write_bio_X509(out, authority.get()); })),
            QSslCertificate(pem([&](BIO *out) { return PEM_write_bio_X509(out, certificate.get()); })),
            QSslKey(pem([&](BIO *out) {
                        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr,
                                                        nullptr);
                    }),
                    QSsl::Ec)};
}

void writeHead(QSslSocket &socket, const QByteArray &fields)
{
    socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n" + fields +
                 "\r\n");
}

} // namespace

FeedListener::FeedListener(QTcpServer *server, int port, Take take)
    : server_(server), port_(port != 0 ? port : sshtest::freePort())
{
    server_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        server_,
        [this, take = std::move(take)] {
            EXPECT_TRUE(server_->listen(QHostAddress::LocalHost, quint16(port_)))
                << server_->errorString().toStdString();
            QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, server_, [this, take] {
                while (QTcpSocket *connection = server_->nextPendingConnection())
                    take(connection);
            });
        },
        Qt::BlockingQueuedConnection);
}

FeedListener::~FeedListener()
{
    QMetaObject::invokeMethod(
        server_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QUrl FeedListener::url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/feed.json").arg(port_)); }

void FeedListener::stopListening()
{
    QMetaObject::invokeMethod(
        server_, [this] { server_->close(); }, Qt::BlockingQueuedConnection);
}

HttpsFeedServer::HttpsFeedServer(Answer answer, int port)
    : answer_(std::move(answer)), trustedBefore_(QSslConfiguration::defaultConfiguration())
{
    const Credentials credentials = throwawayCredentials();
    QSslConfiguration trusting = trustedBefore_;
    trusting.addCaCertificate(credentials.authority);
    QSslConfiguration::setDefaultConfiguration(trusting);

    QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
    serving.setLocalCertificate(credentials.certificate);
    serving.setPrivateKey(credentials.key);
    auto *server = new QSslServer;
    server->setSslConfiguration(serving);
    listener_ = std::make_unique<FeedListener>(server, port, [this](QTcpSocket *connection) {
        answerOnRequest(qobject_cast<QSslSocket *>(connection));
    });
}

HttpsFeedServer::~HttpsFeedServer()
{
    listener_.reset();
    QSslConfiguration::setDefaultConfiguration(trustedBefore_);
}

void HttpsFeedServer::answerOnRequest(QSslSocket *socket)
{
    QObject::connect(socket, &QSslSocket::bytesWritten, socket, [this](qint64 count) { written_ += count; });
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        const bool whole = request->contains("\r\n\r\n");
        *request += socket->readAll();
        if (!whole && request->contains("\r\n\r\n"))
            answer_(*socket);
    });
}

HttpsFeedServer::Answer HttpsFeedServer::document(const QByteArray &body)
{
    return [body](QSslSocket &socket) {
        writeHead(socket, "Content-Length: " + QByteArray::number(body.size()) + "\r\n");
        socket.write(body);
        socket.disconnectFromHost();
    };
}

HttpsFeedServer::Answer HttpsFeedServer::trickle(std::chrono::milliseconds pause)
{
    return [pause](QSslSocket &socket) {
        writeHead(socket, "Content-Length: 1024\r\n");
        auto *timer = new QTimer(&socket);
        QObject::connect(timer, &QTimer::timeout, &socket, [&socket] { socket.write(" "); });
        timer->start(pause);
    };
}

HttpsFeedServer::Answer HttpsFeedServer::endless()
{
    return [](QSslSocket &socket) {
        writeHead(socket, {});
        // Kept to a few blocks ahead of what the network takes.
        const auto fill = [&socket] {
            static const QByteArray block(64 * 1024, ' ');
            while (socket.state() == QAbstractSocket::ConnectedState &&
                   socket.bytesToWrite() < 4 * block.size())
                socket.write(block);
        };
        QObject::connect(&socket, &QSslSocket::encryptedBytesWritten, &socket, fill);
        fill();
    };
}

HttpsFeedServer::Answer HttpsFeedServer::announcing(qint64 length)
{
    return [length](QSslSocket &socket) {
        writeHead(socket, "Content-Length: " + QByteArray::number(length) + "\r\n");
    };
}

HttpsFeedServer::Answer HttpsFeedServer::silence()
{
    return [](QSslSocket &) {};
}

StalledHandshakeServer::StalledHandshakeServer()
    : listener_(new QTcpServer, 0, [this](QTcpSocket *connection) {
          // Kept and never read: the client's hello goes unanswered.
          ++connections_;
          ++open_;
          QObject::connect(connection, &QTcpSocket::disconnected, connection, [this] { --open_; });
      })
{
}

} // namespace app_test
