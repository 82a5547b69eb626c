/*
 * Writes the fuzz targets' seed corpora (corpus/<target>/) with the library's own encoders:
 * the wire writer, KEXINIT, the packet codec, the QKF writer, libcrypto's PEM and PKCS#8
 * writers, and an openssh-key-v1 file, public-key lines and host certificates put together here. Run by hand
 * when a target's input form changes: ssh_fuzz_seeds helpers/ssh/fuzz/corpus
 */
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/keys/private_blob.h"
#include "ssh/keys/private_key.h"
#include "ssh/keys/qkf_key_file.h"
#include "ssh/transport/kexinit.h"
#include "ssh/transport/packet_codec.h"

using namespace ssh;

namespace {

std::filesystem::path root;

void seed(const std::string &target, const std::string &name, ByteView bytes)
{
    std::filesystem::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes message(uint8_t type, const std::function<void(Writer &)> &body = nullptr)
{
    Bytes m;
    Writer w(m);
    w.u8(type);
    if (body)
        body(w);
    return m;
}

// Leading bytes, then each message as a string: the targets' input form.
Bytes strings(Bytes head, const std::vector<Bytes> &messages)
{
    Writer w(head);
    for (const auto &m : messages)
        w.string(m);
    return head;
}

PkeyPtr generate(const char *type) { return PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, type)); }

Bytes rawPublic(EVP_PKEY *key)
{
    Bytes out(32);
    size_t n = out.size();
    EVP_PKEY_get_raw_public_key(key, out.data(), &n);
    return out;
}

Bytes ed25519Blob(EVP_PKEY *key)
{
    Bytes b;
    Writer w(b);
    w.string("ssh-ed25519");
    w.string(rawPublic(key));
    return b;
}

Bytes ed25519Signature(EVP_PKEY *key, ByteView data)
{
    Bytes sig(64);
    size_t n = sig.size();
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, sig.data(), &n, data.data(), data.size());
    EVP_MD_CTX_free(ctx);
    Bytes blob;
    Writer w(blob);
    w.string("ssh-ed25519");
    w.string(sig);
    return blob;
}

KexinitLists serverLists()
{
    KexinitLists l;
    l.kex = {"curve25519-sha256", "diffie-hellman-group-exchange-sha256", "kex-strict-s-v00@openssh.com"};
    l.hostKey = {"ssh-ed25519", "rsa-sha2-512"};
    l.cipherCs = l.cipherSc = {"chacha20-poly1305@openssh.com", "aes128-ctr", "aes256-cbc"};
    l.macCs = l.macSc = {"hmac-sha2-256-etm@openssh.com", "hmac-sha1"};
    l.compCs = l.compSc = {"none", "zlib@openssh.com"};
    return l;
}

Bytes ecdhReply(EVP_PKEY *host)
{
    return message(31, [&](Writer &w) {
        w.string(ed25519Blob(host));
        w.string(Bytes(32, 9));
        w.string(ed25519Signature(host, asBytes("exchange hash")));
    });
}

void packetCodec()
{
    std::vector<Bytes> payloads = {message(2, [](Writer &w) { w.string("ignored"); }),
                                   message(94, [](Writer &w) { w.u32(0), w.string(std::string(3000, 'd')); }),
                                   buildKexinit(serverLists()), message(21)};
    for (uint8_t kind = 0; kind < 7; kind++)
        for (uint8_t flags : {0, 1, 2, 4}) {
            Bytes head{kind, flags};
            if (flags == 4) {
                PacketCodec c;
                for (const auto &p : payloads)
                    c.send(p, head);
                seed("packet_codec", "raw-" + std::to_string(kind), head);
            } else {
                seed("packet_codec", "kind-" + std::to_string(kind) + "-" + std::to_string(flags),
                     strings(head, payloads));
            }
        }
}

void kex(EVP_PKEY *host)
{
    Bytes init{0};
    Bytes k = buildKexinit(serverLists());
    init.insert(init.end(), k.begin(), k.end());
    seed("kex", "kexinit", init);
    for (uint8_t method : {0, 1, 2, 3})
        seed("kex", "reply-" + std::to_string(method), strings({1, method, 0}, {ecdhReply(host)}));
    Bytes group = message(31, [](Writer &w) {
        Bytes p(256, 0xFF);
        w.mpint(p);
        w.mpint(Bytes{2});
    });
    Bytes reply = message(33, [&](Writer &w) {
        w.string(ed25519Blob(host));
        w.mpint(Bytes(256, 0x35));
        w.string(ed25519Signature(host, asBytes("exchange hash")));
    });
    seed("kex", "group-exchange", strings({1, 4, 0}, {group, reply}));
    seed("kex", "rsa",
         strings({1, 5, 2},
                 {message(30, [&](Writer &w) { w.string(ed25519Blob(host)), w.string(Bytes(64, 1)); })}));
}

void auth()
{
    Bytes accept = message(6, [](Writer &w) { w.string("ssh-userauth"); });
    Bytes failure =
        message(51, [](Writer &w) { w.string("publickey,keyboard-interactive,password"), w.boolean(false); });
    Bytes banner = message(53, [](Writer &w) { w.string("Welcome\r\n"), w.string(""); });
    Bytes info = message(60, [](Writer &w) {
        w.string("name"), w.string("instruction"), w.string(""), w.u32(2);
        w.string("Password: "), w.boolean(false), w.string("Code: "), w.boolean(true);
    });
    Bytes change = message(60, [](Writer &w) { w.string("Old"), w.string("lang"); });
    seed("auth", "keyboard-interactive", strings({2}, {accept, banner, failure, info, failure, message(52)}));
    seed("auth", "password", strings({4}, {accept, failure, change, failure, message(52)}));
    seed("auth", "cancelled", strings({0x0F}, {accept, failure, info}));
}

void connection()
{
    auto on0 = [](uint8_t type, const std::function<void(Writer &)> &more = nullptr) {
        return message(type, [&](Writer &w) {
            w.u32(0);
            if (more)
                more(w);
        });
    };
    Bytes confirm = on0(91, [](Writer &w) { w.u32(5), w.u32(2 << 20), w.u32(32768); });
    Bytes exit_status = on0(98, [](Writer &w) { w.string("exit-status"), w.boolean(false), w.u32(3); });
    Bytes exit_signal = on0(98, [](Writer &w) {
        w.string("exit-signal"), w.boolean(false), w.string("TERM"), w.boolean(true), w.string("bye"),
            w.string("");
    });
    Bytes global = message(80, [](Writer &w) { w.string("keepalive@openssh.com"), w.boolean(true); });
    Bytes opened = message(90, [](Writer &w) {
        w.string("forwarded-tcpip"), w.u32(9), w.u32(65536), w.u32(16384);
        w.string("127.0.0.1"), w.u32(8080), w.string("127.0.0.1"), w.u32(5555);
    });
    seed("connection", "session",
         strings({5},
                 {confirm, on0(99), on0(99), on0(93, [](Writer &w) { w.u32(4096); }),
                  on0(94, [](Writer &w) { w.string("output"); }),
                  on0(95, [](Writer &w) { w.u32(1), w.string("errors"); }), exit_status, on0(96), on0(97)}));
    seed("connection", "signal-and-requests",
         strings({3}, {confirm, global, opened, on0(100), exit_signal, message(82), on0(97)}));
}

void agent(EVP_PKEY *host)
{
    Bytes ids = message(12, [&](Writer &w) {
        w.u32(2);
        w.string(ed25519Blob(host)), w.string("first");
        w.string(ed25519Blob(host)), w.string("second");
    });
    seed("agent", "identities", ids);
    seed("agent", "signature",
         message(14, [&](Writer &w) { w.string(ed25519Signature(host, asBytes("x"))); }));
    seed("agent", "failure", message(5));
}

// The private section of an openssh-key-v1 file for an Ed25519 key, before its padding.
Bytes opensshSection(EVP_PKEY *key)
{
    Bytes priv(32);
    size_t n = priv.size();
    EVP_PKEY_get_raw_private_key(key, priv.data(), &n);
    Bytes pub = rawPublic(key);
    Bytes secret;
    Writer s(secret);
    s.u32(0x12345678), s.u32(0x12345678);
    s.string("ssh-ed25519"), s.string(pub);
    Bytes both = priv;
    both.insert(both.end(), pub.begin(), pub.end());
    s.string(both), s.string("seed key");
    return secret;
}

// An unencrypted openssh-key-v1 file for an Ed25519 key.
std::string opensshKeyV1(EVP_PKEY *key)
{
    Bytes secret = opensshSection(key);
    for (uint8_t pad = 1; secret.size() % 8; pad++)
        secret.push_back(pad);
    Bytes file;
    Writer w(file);
    w.raw(asBytes(std::string_view("openssh-key-v1\0", 15)));
    w.string("none"), w.string("none"), w.string(""), w.u32(1);
    w.string(ed25519Blob(key)), w.string(secret);
    std::string b64 = common::base64Encode(file), text = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    for (size_t i = 0; i < b64.size(); i += 70)
        text += b64.substr(i, 70) + "\n";
    return text + "-----END OPENSSH PRIVATE KEY-----\n";
}

std::string pem(EVP_PKEY *key, bool pkcs8)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (pkcs8)
        PEM_write_bio_PKCS8PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
}

void keyFiles()
{
    PkeyPtr ed = generate("ED25519");
    seed("key_file", "openssh-ed25519", asBytes(opensshKeyV1(ed.get())));
    PkeyPtr ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    seed("key_file", "pem-ecdsa", asBytes(pem(ec.get(), false)));
    seed("key_file", "pkcs8-ecdsa", asBytes(pem(ec.get(), true)));
    std::string blob = common::base64Encode(ed25519Blob(ed.get()));
    seed("key_file", "public-line", asBytes("ssh-ed25519 " + blob + " seed key\n"));
    std::string rfc4716 = "---- BEGIN SSH2 PUBLIC KEY ----\nComment: \"seed key\"\n";
    for (size_t i = 0; i < blob.size(); i += 70)
        rfc4716 += blob.substr(i, 70) + "\n";
    seed("key_file", "rfc4716", asBytes(rfc4716 + "---- END SSH2 PUBLIC KEY ----\n"));
    auto key = PrivateKey::fromPkey(std::move(ed));
    SecretBytes pass(asBytes("seed"));
    for (auto [version, name] :
         {std::pair{QkfVersion::current, "qkf-3"}, std::pair{QkfVersion::legacy, "qkf-2"}}) {
        if (auto plain = writeQkfKeyFile(*key, nullptr, version, "plain"))
            seed("key_file", std::string(name) + "-plain", plain->view());
        if (auto sealed = writeQkfKeyFile(*key, &pass, version, "sealed", Argon2Cost{8, 1, 1}))
            seed("key_file", std::string(name) + "-protected", sealed->view());
    }
}

// The format byte, then the key type, the public blob and the private part to seal.
void encryptedKeyFiles()
{
    PkeyPtr ed = generate("ED25519");
    const Bytes section = opensshSection(ed.get()), publicBlob = ed25519Blob(ed.get());
    const auto owned = [](ByteView v) { return Bytes(v.begin(), v.end()); };
    seed("encrypted_key_file", "openssh-ed25519",
         strings({2}, {owned(asBytes("ssh-ed25519")), publicBlob, section}));
    for (const char *curve : {"P-256", "P-384"}) {
        auto key = PrivateKey::fromPkey(PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve)));
        auto blob = privateBlobOf(*key);
        for (uint8_t format : {0, 1})
            seed("encrypted_key_file", "qkf-" + std::to_string(3 - format) + "-" + curve,
                 strings({format}, {owned(asBytes(key->type())), key->publicBlob(), owned(blob->view())}));
    }
}

// A host certificate for "h" over a fresh Ed25519 key, signed by the authority.
Bytes hostCertificate(EVP_PKEY *ca, uint64_t valid_before)
{
    PkeyPtr host = generate("ED25519");
    Bytes cert;
    Writer w(cert);
    w.string("ssh-ed25519-cert-v01@openssh.com");
    w.string(Bytes(32, 7)); // nonce
    w.string(rawPublic(host.get()));
    w.u64(1), w.u32(2), w.string("host");
    Bytes principals;
    Writer(principals).string("h");
    w.string(principals);
    w.u64(0), w.u64(valid_before), w.string(""), w.string(""), w.string("");
    w.string(ed25519Blob(ca));
    w.string(ed25519Signature(ca, cert));
    return cert;
}

void hostCertificates(EVP_PKEY *ca)
{
    for (uint8_t permissions : {0, 7}) {
        Bytes valid{permissions};
        Bytes c = hostCertificate(ca, uint64_t{1} << 40);
        valid.insert(valid.end(), c.begin(), c.end());
        seed("host_certificate", "valid-" + std::to_string(permissions), valid);
    }
    Bytes expired{0};
    Bytes c = hostCertificate(ca, 1000);
    expired.insert(expired.end(), c.begin(), c.end());
    seed("host_certificate", "expired", expired);
    Bytes plain{0};
    Bytes b = ed25519Blob(ca);
    plain.insert(plain.end(), b.begin(), b.end());
    seed("host_certificate", "plain-key", plain);
}

void transport(EVP_PKEY *host)
{
    for (uint8_t piece : {0, 3, 255}) {
        Bytes stream{piece};
        PacketCodec c;
        c.send(buildKexinit(serverLists()), stream);
        c.send(ecdhReply(host), stream);
        c.send(message(21), stream);
        seed("transport", "first-exchange-" + std::to_string(piece), stream);
    }
}

// The SFTP target's stream: VERSION with the limits extension, its reply, then an answer to
// each request the target sends (ids in the order it asks), whole and in 7-byte pieces.
void sftp()
{
    auto framed = [](uint8_t type, const std::function<void(Writer &)> &body) {
        Bytes out;
        Writer(out).string(message(type, body));
        return out;
    };
    Bytes stream;
    auto add = [&](const Bytes &m) { stream.insert(stream.end(), m.begin(), m.end()); };
    add(framed(2, [](Writer &w) { w.u32(3), w.string("limits@openssh.com"), w.string("1"); }));
    add(framed(201, [](Writer &w) { w.u32(1), w.u64(262144), w.u64(261120), w.u64(261120), w.u64(100); }));
    add(framed(102, [](Writer &w) { w.u32(2), w.string("h"); }));
    add(framed(105, [](Writer &w) {
        w.u32(3), w.u32(0x0F), w.u64(5), w.u32(0), w.u32(0), w.u32(0100644), w.u32(1), w.u32(2);
    }));
    add(framed(104, [](Writer &w) { w.u32(4), w.u32(1), w.string("/home"), w.string("/home"), w.u32(0); }));
    add(framed(103, [](Writer &w) { w.u32(5), w.string("hello"); }));
    add(framed(104, [](Writer &w) {
        w.u32(6), w.u32(2), w.string("a"), w.string("-rw a"), w.u32(0), w.string("b"), w.string("-rw b"),
            w.u32(0);
    }));
    add(framed(101, [](Writer &w) { w.u32(7), w.u32(0), w.string("OK"), w.string(""); }));
    add(framed(101, [](Writer &w) { w.u32(8), w.u32(2), w.string("No such file"), w.string(""); }));
    add(framed(103, [](Writer &w) { w.u32(9), w.string("data"); }));
    add(framed(101, [](Writer &w) { w.u32(10), w.u32(1), w.string("EOF"), w.string(""); }));
    Bytes whole;
    Writer(whole).string(stream);
    seed("sftp", "replies", whole);
    Bytes pieces;
    Writer w(pieces);
    for (size_t at = 0; at < stream.size(); at += 7)
        w.string(ByteView(stream).subspan(at, std::min<size_t>(7, stream.size() - at)));
    seed("sftp", "pieces", pieces);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-DIRECTORY\n", argv[0]);
        return 2;
    }
    root = argv[1];
    PkeyPtr host = generate("ED25519");
    packetCodec();
    kex(host.get());
    auth();
    connection();
    agent(host.get());
    keyFiles();
    encryptedKeyFiles();
    hostCertificates(host.get());
    transport(host.get());
    sftp();
    return 0;
}
