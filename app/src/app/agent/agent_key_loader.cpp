/*
 * AgentKeyLoader (agent_key_loader.h). One scope guard owns the two temporary files from the
 * moment they are named, so every way out, a thrown error included, removes them; the key tool's
 * own work folder (with its decrypted pass) sits in the same private folder and goes with the
 * conversion. ssh-add gets the null device on 0-2, no other descriptor, and five variables.
 */
#include "app/agent/agent_key_loader.h"

#include "app/agent/agent_socket.h"
#include "app/keys/key_tool.h"
#include "app/keys/ssh_certificate_pair.h"
#include "app/process/child_process.h"

#include "kit/agent/agent_protocol.h"
#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"
#include "kit/base/profile_error.h"
#include "kit/records/ssh_user_certificate.h"
#include "kit/base/uuid.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// The temporary key and certificate names in the agent folder, held open; both names are
// removed when this goes, whether or not anything was written under them.
class LoadingFiles {
public:
    explicit LoadingFiles(const std::filesystem::path &directory)
        : directory_(directory),
          key_(std::string(AgentKeyLoader::temporaryPrefix) + kit::Uuid::random().text() + ".key"),
          certificate_(key_ + std::string(AgentKeyLoader::certificateSuffix)),
          folder_(kit::posix::openFolderAt(AT_FDCWD, directory.c_str()))
    {
        if (!folder_.valid())
            kit::posix::throwErrno(errno, "Cannot open the agent folder " + directory.string());
    }
    ~LoadingFiles()
    {
        ::unlinkat(folder_.get(), key_.c_str(), 0);
        ::unlinkat(folder_.get(), certificate_.c_str(), 0);
    }
    LoadingFiles(const LoadingFiles &) = delete;
    LoadingFiles &operator=(const LoadingFiles &) = delete;

    std::filesystem::path keyPath() const { return directory_ / key_; }
    void writeCertificate(const kit::SSHUserCertificate &certificate) const
    {
        kit::PrivateSessionFile::write(certificate.authorizedKey() + "\n", folder_.get(), certificate_);
    }

private:
    std::filesystem::path directory_;
    std::string key_;
    std::string certificate_;
    kit::posix::Descriptor folder_;
};

kit::SSHUserCertificate readCertificate(const std::filesystem::path &file)
{
    kit::SSHUserCertificate certificate = SSHCertificatePair::read(file);
    if (certificate.blob().size() > AgentKeyLoader::certificateBlobLimit)
        throw kit::ProfileError(AgentKeyLoader::certificateBlobSentence);
    return certificate;
}

// ssh-add's exit status; it may ask for nothing and finds nothing of ours but the agent.
int runSSHAdd(const std::vector<std::string> &arguments, const std::filesystem::path &socket)
{
    ChildCommand command;
    command.executable = sshAddProgram().string();
    command.arguments = arguments;
    command.environment = {"SSH_AUTH_SOCK=" + socket.string(), "SSH_ASKPASS_REQUIRE=never",
                           "SSH_ASKPASS=", "DISPLAY=", "PATH=/usr/bin:/bin"};
    ChildProcess child = ChildProcess::start(command);
    return child.wait();
}

void requireListed(const kit::SSHUserCertificate &certificate, const std::filesystem::path &socket)
{
    const common::SecretBytes request = kit::AgentProtocol::list();
    const std::vector<kit::AgentIdentity> listed =
        kit::AgentProtocol::identities(AgentSocket::request(socket, request.view()));
    if (std::ranges::none_of(listed, [&](const kit::AgentIdentity &identity) {
            return identity.blob() == certificate.blob();
        }))
        throw kit::ProfileError(AgentKeyLoader::certificateMissingSentence);
}

} // namespace

std::vector<std::string> AgentKeyLoader::sshAddArguments(bool certificate, bool confirm,
                                                         std::optional<std::int64_t> lifetime,
                                                         const std::filesystem::path &key)
{
    std::vector<std::string> arguments;
    if (!certificate)
        arguments.push_back("-k");
    if (confirm)
        arguments.push_back("-c");
    arguments.push_back("-t");
    arguments.push_back(lifetime ? std::to_string(*lifetime) : "0");
    arguments.push_back(key.string());
    return arguments;
}

void AgentKeyLoader::add(const std::filesystem::path &source, std::string_view passphrase,
                         std::optional<std::int64_t> lifetime, const std::filesystem::path &socket,
                         const std::filesystem::path &directory, const std::filesystem::path &quorlet,
                         bool confirm, const std::optional<std::filesystem::path> &certificateFile)
{
    if (lifetime)
        kit::AgentProtocol::validateLifetime(*lifetime);
    const LoadingFiles files(directory);
    std::optional<kit::SSHUserCertificate> certificate;
    if (certificateFile)
        certificate = readCertificate(*certificateFile);

    const std::optional<std::string> comment =
        confirm ? std::optional<std::string>(confirmationComment) : std::nullopt;
    const std::string publicKey = KeyTool::convert(quorlet, source, passphrase, "",
                                                   kit::PrivateKeyFormat::openssh, files.keyPath(), comment);
    if (certificate) {
        certificate->validatePair(publicKey, SSHCertificatePair::now());
        files.writeCertificate(*certificate);
    }

    const int status =
        runSSHAdd(sshAddArguments(certificate.has_value(), confirm, lifetime, files.keyPath()), socket);
    if (!ChildProcess::succeeded(status))
        throw kit::ProfileError(certificate ? pairFailedSentence : keyFailedSentence);
    if (certificate)
        requireListed(*certificate, socket);
}

} // namespace app
