/*
 * Requests (see operations.h). Passphrases are taken from standard input in order (the old one,
 * then the new one) and stay in wiped memory; every check of the comment and the source comes
 * before the destination is written.
 */
#include "quorlet/operations.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>

#include "kit/files/private_session_file.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"
#include "quorlet/key_source.h"
#include "ssh/keys/key_generation.h"
#include "ssh/keys/openssh_key_file.h"
#include "ssh/keys/qkf_key_file.h"
#include "ssh/keys/rfc4716_file.h"

namespace quorlet {

namespace {

constexpr size_t maxCommentBytes = 1024;

std::optional<ssh::SecretBytes> passphraseOf(Passphrase source, StandardInput *standardInput)
{
    switch (source) {
    case Passphrase::absent: return std::nullopt;
    case Passphrase::empty: return ssh::SecretBytes();
    case Passphrase::standardInput: return standardInput->nextLine();
    }
    return std::nullopt;
}

// "user@host", as a generated key's comment when none is given.
std::string defaultComment()
{
    char host[256] = {};
    const passwd *user = ::getpwuid(::getuid());
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = 0;
    std::string comment = std::string(user ? user->pw_name : "user") + "@" + (host[0] ? host : "localhost");
    return isAcceptableComment(comment) ? comment : std::string("quorlet key");
}

int bitsFor(const Request &request)
{
    if (request.bits != 0)
        return request.bits;
    return request.kind == ssh::KeyKind::rsa ? 4096 : request.kind == ssh::KeyKind::ecdsa ? 256 : 0;
}

ssh::SecretBytes privateFile(const Request &request, const ssh::PrivateKey &key,
                             const ssh::SecretBytes *passphrase, const std::string &comment)
{
    if (passphrase && passphrase->empty())
        passphrase = nullptr;
    std::optional<ssh::SecretBytes> text =
        request.format == Format::openssh
            ? ssh::writeOpensshKeyFile(key, passphrase, comment)
            : ssh::writeQkfKeyFile(key, passphrase, request.qkfVersion, comment);
    if (!text)
        throw Failure("the key cannot be written in this format with this comment");
    return std::move(*text);
}

void writeDestination(const std::string &path, ssh::ByteView bytes)
{
    try {
        kit::PrivateSessionFile::write(ssh::asText(bytes), path);
    } catch (const std::system_error &e) {
        throw Failure(e.what());
    }
}

std::string publicText(Format format, const ssh::PublicKeyText &key)
{
    std::optional<std::string> text =
        format == Format::rfc4716 ? ssh::rfc4716File(key) : ssh::publicLine(key);
    if (!text)
        throw Failure("the comment cannot be written on one line");
    return format == Format::rfc4716 ? *text : *text + "\n";
}

std::string generate(const Request &request, StandardInput *standardInput)
{
    if (!ssh::keyBitsAllowed(request.kind, bitsFor(request)))
        throw Failure(request.kind == ssh::KeyKind::rsa ? "use 2048-8192 RSA bits in steps of 256"
                                                        : "ECDSA keys have 256, 384 or 521 bits");
    std::optional<ssh::SecretBytes> passphrase = passphraseOf(request.newPassphrase, standardInput);
    std::optional<ssh::PrivateKey> key = ssh::generateKey(request.kind, bitsFor(request));
    if (!key)
        throw Failure("the key cannot be generated");
    std::string comment = request.comment.value_or(defaultComment());
    writeDestination(*request.output,
                     privateFile(request, *key, passphrase ? &*passphrase : nullptr, comment).view());
    return {};
}

std::string convert(const Request &request, const ssh::SecretBytes &source, StandardInput *standardInput)
{
    std::optional<ssh::SecretBytes> oldPassphrase = passphraseOf(request.oldPassphrase, standardInput);
    std::optional<ssh::SecretBytes> newPassphrase = passphraseOf(request.newPassphrase, standardInput);
    LoadedKey loaded = loadPrivate(source.view(), oldPassphrase ? &*oldPassphrase : nullptr);
    std::string comment = request.comment.value_or(loaded.comment);
    writeDestination(
        *request.output,
        privateFile(request, loaded.key, newPassphrase ? &*newPassphrase : nullptr, comment).view());
    return {};
}

std::string exportPublic(const Request &request, const ssh::SecretBytes &source, StandardInput *standardInput)
{
    std::optional<ssh::SecretBytes> passphrase = passphraseOf(request.oldPassphrase, standardInput);
    ssh::PublicKeyText key;
    if (passphrase && !passphrase->empty()) {
        // With the passphrase the comment of a protected OpenSSH key can be read too.
        LoadedKey loaded = loadPrivate(source.view(), &*passphrase);
        key = {loaded.key.type(), loaded.key.publicBlob(), loaded.comment};
    } else {
        key = publicOfSource(source.view());
    }
    if (request.comment)
        key.comment = *request.comment;
    std::string text = publicText(request.format, key);
    if (!request.output)
        return text;
    writeDestination(*request.output, ssh::asBytes(text));
    return {};
}

} // namespace

bool isAcceptableComment(std::string_view comment)
{
    return comment.size() <= maxCommentBytes && kit::text::isWellFormedUtf8(comment) &&
           !common::containsUnsafeDisplayScalar(comment);
}

std::string runRequest(const Request &request, StandardInput *standardInput)
{
    if (request.comment && !isAcceptableComment(*request.comment))
        throw Failure("use a key comment of at most 1024 UTF-8 bytes, without control characters");
    if (request.action == Action::generate)
        return generate(request, standardInput);
    ssh::SecretBytes source = readSource(request, standardInput);
    switch (request.action) {
    case Action::convert: return convert(request, source, standardInput);
    case Action::exportPublic: return exportPublic(request, source, standardInput);
    case Action::publicLine: return publicText(Format::publicOpenssh, publicOfSource(source.view()));
    case Action::fingerprint: {
        std::optional<std::string> line = ssh::fingerprintLine(publicOfSource(source.view()));
        if (!line)
            throw Failure("this key type has no fingerprint line");
        return *line + "\n";
    }
    case Action::generate: break;
    }
    return {};
}

} // namespace quorlet
