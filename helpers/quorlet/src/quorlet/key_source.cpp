/*
 * Key sources (see key_source.h): private-key text is told by its armour or header line and read
 * through the SSH library's key files; anything else must be public text.
 */
#include "quorlet/key_source.h"

#include "ssh/keys/key_file.h"
#include "ssh/keys/openssh_key_file.h"
#include "ssh/keys/qkf_key_file.h"
#include "ssh/keys/rfc4716_file.h"

namespace quorlet {

namespace {

bool isPrivateKeyText(ssh::ByteView text)
{
    std::string_view all = ssh::asText(text);
    return ssh::OpenSshKeyFile::recognises(text) || ssh::QkfKeyFile::recognises(text) ||
           (all.find("-----BEGIN ") != std::string_view::npos &&
            all.find("PRIVATE KEY-----") != std::string_view::npos);
}

Failure keyFailure(ssh::KeyFileStatus status) { return Failure(std::string(ssh::keyFileStatusText(status))); }

} // namespace

ssh::SecretBytes readSource(const Request &request, const StandardInput *standardInput)
{
    if (request.inputIsStandardInput())
        return standardInput->bytes();
    ssh::SecretBytes text;
    ssh::KeyFileStatus status = ssh::readKeyFile(*request.input, text);
    if (status != ssh::KeyFileStatus::ok)
        throw Failure("cannot read " + *request.input + ": not a regular file of at most 1 MiB");
    return text;
}

ssh::PublicKeyText publicOfSource(ssh::ByteView source)
{
    std::optional<ssh::PublicKeyText> key;
    if (isPrivateKeyText(source)) {
        ssh::KeyFileInfo info;
        ssh::KeyFileStatus status = ssh::inspectKeyFile(source, info);
        if (status != ssh::KeyFileStatus::ok)
            throw keyFailure(status);
        if (info.publicBlob.empty())
            throw Failure("the key file shows its public key only with the passphrase");
        key = ssh::publicKeyText(info.publicBlob, info.comment.value_or(""));
    } else if (ssh::isRfc4716File(ssh::asText(source))) {
        key = ssh::parseRfc4716File(ssh::asText(source));
    } else {
        key = ssh::parsePublicLine(ssh::asText(source));
    }
    if (!key)
        throw Failure("not a key file, public-key line or RFC 4716 public-key file");
    return *key;
}

LoadedKey loadPrivate(ssh::ByteView source, const ssh::SecretBytes *passphrase)
{
    if (!isPrivateKeyText(source))
        throw Failure("a private key is needed, and the source holds only a public key");
    if (passphrase && passphrase->empty())
        passphrase = nullptr;
    std::optional<ssh::PrivateKey> key;
    std::string comment;
    ssh::KeyFileStatus status = ssh::loadKeyFile(source, passphrase, key, &comment);
    if (status != ssh::KeyFileStatus::ok)
        throw keyFailure(status);
    return {std::move(*key), std::move(comment)};
}

} // namespace quorlet
