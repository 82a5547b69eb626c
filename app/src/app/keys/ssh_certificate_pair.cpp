/*
 * SSHCertificatePair (ssh_certificate_pair.h): the certificate file checked and read whole (at
 * most 1 MiB and one byte more, so an oversized file still reaches the parser's refusal), parsed,
 * then the key's public line and the system clock in whole seconds.
 */
#include "app/keys/ssh_certificate_pair.h"

#include "app/keys/key_tool.h"

#include "kit/files/posix_file.h"
#include "kit/records/ssh_user_certificate.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// Up to `limit` bytes from the start of the file; fewer at end of file.
std::string readPrefix(const std::filesystem::path &path, std::size_t limit)
{
    const kit::posix::Descriptor file(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (!file.valid())
        kit::posix::throwErrno(errno, "Cannot open the user certificate " + path.string());
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t count = ::read(file.get(), bytes.data() + filled, limit - filled);
        if (count == 0)
            break;
        if (count > 0)
            filled += static_cast<std::size_t>(count);
        else if (errno != EINTR)
            kit::posix::throwErrno(errno, "Cannot read the user certificate " + path.string());
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

kit::SSHUserCertificate SSHCertificatePair::read(const std::filesystem::path &path)
{
    KeyTool::validateSource(path);
    return kit::SSHUserCertificate(readPrefix(path, kit::SSHUserCertificate::maximumBytes + 1));
}

std::uint64_t SSHCertificatePair::now()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

void SSHCertificatePair::validate(const kit::ConnectionProfile &profile,
                                  const std::filesystem::path &generator)
{
    if (profile.kind != kit::ConnectionKind::ssh)
        return;
    const std::optional<std::string> path = profile.connectionOptions().userCertificatePath;
    if (!path || path->empty())
        return;
    const kit::SSHUserCertificate certificate = read(*path);
    const std::string publicKey = KeyTool::publicKey(generator, profile.privateKeyPath);
    certificate.validatePair(publicKey, now());
}

} // namespace app
