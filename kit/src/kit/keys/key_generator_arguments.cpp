/*
 * The key generator's command lines (key_generator_arguments.h).
 */
#include "kit/keys/key_generator_arguments.h"

namespace kit {

namespace {

using Arguments = KeyGeneratorArguments::Arguments;

constexpr char nullDevice[] = "/dev/null";

void append(Arguments &arguments, GeneratorArguments more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
}

void appendComment(Arguments &arguments, const std::optional<std::string> &comment)
{
    if (comment) {
        arguments.emplace_back("-C");
        arguments.push_back(*comment);
    }
}

} // namespace

Arguments KeyGeneratorArguments::publicLine(const std::string &source) { return {source, "-L"}; }

Arguments KeyGeneratorArguments::fingerprint(const std::string &source)
{
    return {source, "-l", "-E", "sha256"};
}

Arguments KeyGeneratorArguments::generate(KeyAlgorithm algorithm, int rsaBits,
                                          const std::optional<std::string> &comment, QKFVersion version,
                                          const std::string &output)
{
    Arguments arguments;
    if (algorithm == KeyAlgorithm::rsa)
        arguments = {"-t", "rsa", "-b", std::to_string(rsaBits)};
    else
        append(arguments, rowOf(algorithm).arguments);
    appendComment(arguments, comment);
    append(arguments, rowOf(version).arguments);
    arguments.insert(arguments.end(), {"-o", output, "--new-passphrase", std::string(standardInput)});
    return arguments;
}

Arguments KeyGeneratorArguments::decrypt(const std::string &source, const std::optional<std::string> &comment,
                                         const std::string &output)
{
    Arguments arguments{source,
                        "-P",
                        "--old-passphrase",
                        std::string(standardInput),
                        "--new-passphrase",
                        nullDevice,
                        "-O",
                        "private",
                        "-o",
                        output};
    appendComment(arguments, comment);
    return arguments;
}

Arguments KeyGeneratorArguments::encrypt(const std::string &decrypted, PrivateKeyFormat format,
                                         const std::string &output)
{
    const PrivateKeyFormatRow &row = rowOf(format);
    Arguments arguments{decrypted,
                        "-P",
                        "--old-passphrase",
                        nullDevice,
                        "--new-passphrase",
                        std::string(standardInput),
                        "-O",
                        std::string(row.outputType),
                        "-o",
                        output};
    append(arguments, row.trailing);
    return arguments;
}

Arguments KeyGeneratorArguments::exportPublic(PublicKeyFormat format)
{
    return {std::string(standardInput), "-O", std::string(rowOf(format).outputType)};
}

} // namespace kit
