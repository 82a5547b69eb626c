/*
 * KeyTool's operations (key_tool.h): the key-file and comment checks, the runs of the generator
 * for reading, generating, converting and exporting keys on kit's command lines
 * (kit/keys/key_generator_arguments.h), and the writes of public-key files. Every input is
 * checked before a child or a work folder exists; a private key reaches its destination only by
 * the final rename out of a KeyWorkFolder.
 */
#include "app/keys/key_tool.h"

#include "app/keys/key_work_folder.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"
#include "kit/keys/key_generator_arguments.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace app {

namespace {

using Arguments = std::vector<std::string>;
using Lines = kit::KeyGeneratorArguments;

bool isLineBreak(char32_t c)
{
    return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// The generator's output (well-formed UTF-8) without line breaks at either end.
std::string withoutLineBreaks(std::string_view output)
{
    const std::u32string text = kit::text::scalars(output);
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isLineBreak(text[begin]))
        ++begin;
    while (end > begin && isLineBreak(text[end - 1]))
        --end;
    return kit::text::utf8(std::u32string_view(text).substr(begin, end - begin));
}

// One generator pass that writes the file `written`, made private once the pass has succeeded.
void writingPass(const std::filesystem::path &executable, const Arguments &arguments,
                 std::string_view passphrase, const std::string &written)
{
    KeyTool::run(executable, arguments, passphrase);
    if (::chmod(written.c_str(), 0600) != 0)
        kit::posix::throwErrno(errno, "Cannot set the permissions of " + written);
}

// The finished key onto the destination in one rename, or the sentence saying it stayed.
void moveIntoPlace(const std::string &finished, const std::string &destination, const char *sentence)
{
    if (std::rename(finished.c_str(), destination.c_str()) != 0)
        throw kit::ProfileError(sentence);
}

void checkRsaBits(kit::KeyAlgorithm algorithm, int rsaBits)
{
    if (algorithm == kit::KeyAlgorithm::rsa &&
        (rsaBits < KeyTool::rsaMinimumBits || rsaBits > KeyTool::rsaMaximumBits ||
         rsaBits % KeyTool::rsaBitsStep != 0))
        throw kit::ProfileError(KeyTool::rsaBitsSentence);
}

void writePublicFile(std::string text, const std::filesystem::path &destination)
{
    text.push_back('\n');
    kit::PrivateSessionFile::write(text, destination, kit::PrivateSessionFile::newFileMode);
}

} // namespace

void KeyTool::validateSource(const std::filesystem::path &source)
{
    struct stat attributes {};
    if (::lstat(source.c_str(), &attributes) != 0)
        kit::posix::throwErrno(errno, "Cannot read the attributes of " + source.string());
    if (!S_ISREG(attributes.st_mode) || attributes.st_size < 0 ||
        static_cast<std::uintmax_t>(attributes.st_size) > sourceFileLimit)
        throw kit::ProfileError(sourceSentence);
}

void KeyTool::validateComment(const std::optional<std::string> &comment)
{
    if (comment && (comment->size() > commentLimit || !kit::text::isWellFormedUtf8(*comment) ||
                    common::containsUnsafeDisplayScalar(*comment)))
        throw kit::ProfileError(commentSentence);
}

std::string KeyTool::publicKey(const std::filesystem::path &executable, const std::filesystem::path &source)
{
    validateSource(source);
    return withoutLineBreaks(run(executable, Lines::publicLine(generatorPath(source)), ""));
}

std::string KeyTool::fingerprint(const std::filesystem::path &executable, const std::filesystem::path &source)
{
    validateSource(source);
    const std::string output = run(executable, Lines::fingerprint(generatorPath(source)), "");
    return std::string(kit::text::trimWhitespaceAndNewlines(output));
}

std::string KeyTool::publicFingerprint(const std::filesystem::path &executable, std::string_view publicKey)
{
    const std::string output =
        runPublic(executable, Lines::fingerprint(std::string(Lines::standardInput)), publicKey);
    return std::string(kit::text::trimWhitespaceAndNewlines(output));
}

std::string KeyTool::generate(const std::filesystem::path &executable, kit::KeyAlgorithm algorithm,
                              std::string_view passphrase, const std::filesystem::path &destination,
                              const std::optional<std::string> &comment, kit::QKFVersion version, int rsaBits)
{
    validateComment(comment);
    checkRsaBits(algorithm, rsaBits);
    checkSecretLine(passphrase); // refused before the work folder exists
    const std::string target = generatorPath(destination);
    const KeyWorkFolder folder(target);
    const std::string generated = folder.file("generated.qkf");
    writingPass(executable, Lines::generate(algorithm, rsaBits, comment, version, generated), passphrase,
                generated);
    std::string line = publicKey(executable, generated);
    moveIntoPlace(generated, target, generatedRenameSentence);
    return line;
}

std::string KeyTool::convert(const std::filesystem::path &executable, const std::filesystem::path &source,
                             std::string_view oldPassphrase, std::string_view newPassphrase,
                             kit::PrivateKeyFormat format, const std::filesystem::path &destination,
                             const std::optional<std::string> &comment)
{
    validateSource(source);
    validateComment(comment);
    checkSecretLine(oldPassphrase);
    checkSecretLine(newPassphrase);
    const std::string target = generatorPath(destination);
    const KeyWorkFolder folder(target);
    const std::string decrypted = folder.file("decrypted.qkf");
    const std::string converted = folder.file("converted.key");

    writingPass(executable, Lines::decrypt(generatorPath(source), comment, decrypted), oldPassphrase,
                decrypted);
    writingPass(executable, Lines::encrypt(decrypted, format, converted), newPassphrase, converted);

    std::string line = publicKey(executable, decrypted);
    moveIntoPlace(converted, target, convertedRenameSentence);
    return line;
}

void KeyTool::exportPublicKey(const std::filesystem::path &executable, std::string_view publicKey,
                              kit::PublicKeyFormat format, const std::filesystem::path &destination)
{
    const std::string output = runPublic(executable, Lines::exportPublic(format), publicKey);
    writePublicFile(withoutLineBreaks(output), destination);
}

void KeyTool::savePublicKey(std::string_view text, const std::filesystem::path &destination)
{
    writePublicFile(std::string(text), destination);
}

} // namespace app
