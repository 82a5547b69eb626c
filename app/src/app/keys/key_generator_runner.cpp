/*
 * The key generator's runner (key_tool.h): the checks of a passphrase line and a public-key line,
 * made before anything starts, and one run: the application's environment without agent and
 * helper-interface variables, input and output on close-on-exec pipes, standard error discarded,
 * input written whole and closed, output read to its end, the child waited for by its pid.
 */
#include "app/keys/key_tool.h"

#include "app/process/child_process.h"
#include "app/session/launch_environment.h"

#include "bytes/secret_bytes.h"
#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <cerrno>

namespace app {

namespace {

// Agents of the user's session and the variables that hand a connection helper its event
// channel and launch flags: the generator gets none of them.
constexpr const char *withheldVariables[] = {
    "SSH_AUTH_SOCK",
    "SSH_AGENT_PID",
    "ENV",
    "BASH_ENV",
    "TIDEWELL_EVENT_FD",
    "TIDEWELL_NATIVE_SERIAL",
    "TIDEWELL_NATIVE_REKEY",
    "TIDEWELL_NATIVE_HOSTKEYS",
    "TIDEWELL_NATIVE_AUTH",
    "TIDEWELL_NATIVE_WARNINGS",
    "TIDEWELL_TRANSPORT_OPTIONS",
};

std::vector<std::string> generatorEnvironment()
{
    Environment environment = processEnvironment();
    for (const char *name : withheldVariables)
        environment.erase(name);
    return environmentEntries(environment);
}

// A well-formed single line without Cc or Cf characters other than the tab.
bool isPublicLineText(std::string_view line)
{
    if (!kit::text::isWellFormedUtf8(line))
        return false;
    for (char32_t c : kit::text::scalars(line))
        if (c != U'\t' && common::isUnsafeDisplayScalar(c))
            return false;
    return true;
}

// The first piece of the line between spaces and tabs.
std::string_view keyType(std::string_view line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    line.remove_prefix(start);
    return line.substr(0, line.find_first_of(" \t"));
}

std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

} // namespace

std::string generatorPath(const std::filesystem::path &path)
{
    return std::filesystem::absolute(path).string();
}

std::string KeyTool::execute(const std::filesystem::path &executable,
                             const std::vector<std::string> &arguments, std::span<const std::uint8_t> input)
{
    // Declared first so that it goes last: our pipe ends are closed before a child that is
    // still running is terminated and reaped.
    std::optional<ChildProcess> child;
    Pipe toChild = makePipe();
    Pipe fromChild = makePipe();
    ChildCommand command;
    command.executable = generatorPath(executable);
    command.arguments = arguments;
    command.environment = generatorEnvironment();
    command.streams = {toChild.readEnd.get(), fromChild.writeEnd.get(), ChildStreams::nullDevice};
    child.emplace(ChildProcess::start(command));
    // Only the child may hold these ends, or neither side would see end of file.
    toChild.readEnd.discard();
    fromChild.writeEnd.discard();

    // A generator that does not read its input may be gone before the line is written: then the
    // input simply ends there, and the status and output decide the run.
    if (const int error = writeToPipe(toChild.writeEnd.get(), input); error && error != EPIPE)
        kit::posix::throwErrno(error, "Cannot write to the key generator");
    toChild.writeEnd.close("Cannot close the key generator's input");
    std::string output = readToEnd(fromChild.readEnd.get());
    const int status = child->wait();
    if (!ChildProcess::succeeded(status) || output.size() > outputLimit ||
        !kit::text::isWellFormedUtf8(output))
        throw kit::ProfileError(generatorFailureSentence);
    return output;
}

void KeyTool::checkSecretLine(std::string_view secret)
{
    if (secret.size() > secretLineLimit ||
        secret.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        throw kit::ProfileError(passphraseSentence);
}

std::string KeyTool::run(const std::filesystem::path &executable, const std::vector<std::string> &arguments,
                         std::string_view input)
{
    checkSecretLine(input);
    common::SecretBytes line(common::asBytes(input));
    line.push_back('\n');
    return execute(executable, arguments, line);
}

std::string KeyTool::runPublic(const std::filesystem::path &executable,
                               const std::vector<std::string> &arguments, std::string_view publicKey)
{
    if (publicKey.empty() || publicKey.size() > publicLineLimit || !isPublicLineText(publicKey))
        throw kit::ProfileError(publicLineSentence);
    const std::string_view type = keyType(publicKey);
    if (!type.starts_with("ssh-") && !type.starts_with("ecdsa-") && !type.starts_with("sk-"))
        throw kit::ProfileError(publicFormatSentence);
    std::string line(publicKey);
    line.push_back('\n');
    return execute(executable, arguments, bytesOf(line));
}

} // namespace app
