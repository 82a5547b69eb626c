/*
 * Key-file front door (see key_file.h): reading the file into wiped memory, the choice of
 * reader (OpenSSH, QKF, else PEM), and the PEM and PKCS#8 forms through libcrypto's PEM reader with the passphrase handed over by callback.
 */
#include "ssh/keys/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>

#include "ssh/keys/openssh_key_file.h"
#include "ssh/keys/qkf_key_file.h"

namespace ssh {
namespace {

bool isPemEncrypted(std::string_view text)
{
    return text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos ||
           text.find("Proc-Type: 4,ENCRYPTED") != std::string_view::npos;
}

int givePassphrase(char *buf, int size, int, void *user)
{
    const auto *pass = static_cast<const SecretBytes *>(user);
    if (!pass || pass->size() > static_cast<size_t>(size))
        return -1;
    memcpy(buf, pass->data(), pass->size());
    return static_cast<int>(pass->size());
}

KeyFileStatus loadPem(ByteView text, const SecretBytes *passphrase, std::optional<PrivateKey> &out)
{
    bool encrypted = isPemEncrypted(asText(text));
    if (encrypted && !passphrase)
        return KeyFileStatus::needPassphrase;
    BIO *bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (!bio)
        return KeyFileStatus::malformed;
    EVP_PKEY *pkey =
        PEM_read_bio_PrivateKey(bio, nullptr, givePassphrase, const_cast<SecretBytes *>(passphrase));
    BIO_free(bio);
    ERR_clear_error();
    if (!pkey)
        return encrypted ? KeyFileStatus::wrongPassphrase : KeyFileStatus::malformed;
    out = PrivateKey::fromPkey(PkeyPtr(pkey));
    return out ? KeyFileStatus::ok : KeyFileStatus::unsupported;
}

} // namespace

KeyFileStatus readKeyFile(const std::string &path, SecretBytes &out)
{
    // Non-blocking, so a named pipe or device at the path is refused below instead of waiting for a
    // writer; a regular file reads the same either way.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return KeyFileStatus::unreadable;
    struct stat st {};
    KeyFileStatus status = KeyFileStatus::ok;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(maxKeyFileBytes)) {
        status = KeyFileStatus::unreadable;
    } else {
        out = SecretBytes(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < out.size()) {
            ssize_t n = read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        out.resize(got);
    }
    close(fd);
    return status;
}

namespace {

// The formats that show their public key without the passphrase: File has parse(), encrypted(),
// publicBlob(), clearComment() and decrypt().
template <class File>
KeyFileStatus inspectAs(ByteView text, KeyFileInfo &info)
{
    File file;
    KeyFileStatus s = File::parse(text, file);
    if (s != KeyFileStatus::ok)
        return s;
    info.encrypted = file.encrypted();
    info.publicBlob = file.publicBlob();
    info.comment = file.clearComment();
    return KeyFileStatus::ok;
}

template <class File>
KeyFileStatus loadAs(ByteView text, const SecretBytes *passphrase, std::optional<PrivateKey> &out,
                     std::string *comment)
{
    File file;
    KeyFileStatus s = File::parse(text, file);
    return s == KeyFileStatus::ok ? file.decrypt(passphrase, out, comment) : s;
}

} // namespace

KeyFileStatus inspectKeyFile(ByteView text, KeyFileInfo &info)
{
    if (OpenSshKeyFile::recognises(text))
        return inspectAs<OpenSshKeyFile>(text, info);
    if (QkfKeyFile::recognises(text))
        return inspectAs<QkfKeyFile>(text, info);
    info.encrypted = isPemEncrypted(asText(text));
    if (info.encrypted)
        return KeyFileStatus::ok;
    std::optional<PrivateKey> key;
    KeyFileStatus s = loadPem(text, nullptr, key);
    if (s == KeyFileStatus::ok)
        info.publicBlob = key->publicBlob();
    return s;
}

KeyFileStatus loadKeyFile(ByteView text, const SecretBytes *passphrase, std::optional<PrivateKey> &out,
                          std::string *comment)
{
    if (OpenSshKeyFile::recognises(text))
        return loadAs<OpenSshKeyFile>(text, passphrase, out, comment);
    if (QkfKeyFile::recognises(text))
        return loadAs<QkfKeyFile>(text, passphrase, out, comment);
    if (comment)
        comment->clear();
    return loadPem(text, passphrase, out);
}

std::string_view keyFileStatusText(KeyFileStatus s)
{
    switch (s) {
    case KeyFileStatus::ok: return "ok";
    case KeyFileStatus::needPassphrase: return "the key file is protected by a passphrase";
    case KeyFileStatus::wrongPassphrase: return "wrong passphrase";
    case KeyFileStatus::malformed: return "not a readable private-key file";
    case KeyFileStatus::unsupported: return "a key type or protection this program does not support";
    case KeyFileStatus::overLimits:
        return "its passphrase protection asks for more memory or time than this program allows";
    case KeyFileStatus::unreadable: return "the key file cannot be read";
    }
    return "";
}

} // namespace ssh
