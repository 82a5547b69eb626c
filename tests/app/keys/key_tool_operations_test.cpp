/*
 * KeyTool's operations with the built quorlet, ssh-keygen as the oracle: every key type made,
 * read, fingerprinted and converted; conversions in place and between file versions; the command
 * lines in order (a recording stand-in); inputs refused before any folder exists; failures that
 * keep the destination's bytes and leave no work folder (a failed rename also as another user);
 * relative paths that begin with "-"; public-key files and the checks on sources and comments.
 */
#include "key_test_support.h"

#include "kit/base/uuid.h"

#include "../../kit/kit_test_support.h"

#include <cstdlib>
#include <functional>
#include <sstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

using app::KeyTool;
using key_test::quorlet;
using key_test::quoted;
using key_test::shellLine;
using key_test::workFolders;
using kit::KeyAlgorithm;
using kit::PrivateKeyFormat;
using kit::PublicKeyFormat;
using kit::QKFVersion;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;
using kit_test::writeFile;
namespace fs = std::filesystem;

using kit_test::noError;
const fs::path missingFolder = "/nonexistent-kestrune-folder";

using kit_test::modeOf;

int systemErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::system_error &error) {
        return error.code().value();
    }
    return 0;
}

TEST(KeyToolOperations, EveryKeyTypeIsMadeReadAndConvertedForSshKeygen)
{
    struct Case {
        KeyAlgorithm algorithm;
        const char *type;
    };
    const Case cases[] = {
        {KeyAlgorithm::ed25519, "ssh-ed25519"},          {KeyAlgorithm::rsa, "ssh-rsa"},
        {KeyAlgorithm::ecdsa, "ecdsa-sha2-nistp256"},    {KeyAlgorithm::ecdsa384, "ecdsa-sha2-nistp384"},
        {KeyAlgorithm::ecdsa521, "ecdsa-sha2-nistp521"},
    };
    const TemporaryFolder folder;
    const std::string comment = "work key \u03ba";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const fs::path key = folder / (std::string(c.type) + ".qkf");
        const std::string line =
            KeyTool::generate(quorlet, c.algorithm, "first phrase", key, comment, QKFVersion::current, 2048);
        EXPECT_TRUE(line.starts_with(std::string(c.type) + " ")) << line;
        EXPECT_TRUE(line.ends_with(" " + comment)) << line;
        EXPECT_EQ(modeOf(key), 0600u);
        EXPECT_TRUE(readFile(key).starts_with("Morva-User-Key-File-3: "));
        EXPECT_EQ(KeyTool::publicKey(quorlet, key), line);

        const std::string fingerprint = KeyTool::fingerprint(quorlet, key);
        EXPECT_EQ(KeyTool::publicFingerprint(quorlet, line), fingerprint);

        const fs::path openssh = folder / (std::string(c.type) + ".openssh");
        EXPECT_EQ(KeyTool::convert(quorlet, key, "first phrase", "second phrase", PrivateKeyFormat::openssh,
                                   openssh, std::nullopt),
                  line);
        EXPECT_EQ(modeOf(openssh), 0600u);
        EXPECT_EQ(key_test::keyPart(shellLine("ssh-keygen -y -P 'second phrase' -f " + quoted(openssh))),
                  key_test::keyPart(line));
        const std::string theirs = shellLine("ssh-keygen -l -E sha256 -f " + quoted(openssh));
        const std::string digest = theirs.substr(theirs.find("SHA256:"), 50);
        EXPECT_NE(fingerprint.find(digest), std::string::npos) << fingerprint << " / " << theirs;
    }
    EXPECT_TRUE(workFolders(folder.path()).empty());
}

TEST(KeyToolOperations, ConvertingInPlaceChangesVersionPassphraseAndComment)
{
    const TemporaryFolder folder;
    const fs::path key = folder / "id.qkf";
    const std::string line =
        KeyTool::generate(quorlet, KeyAlgorithm::ed25519, "", key, std::nullopt, QKFVersion::legacy, 0);
    EXPECT_TRUE(readFile(key).starts_with("Morva-User-Key-File-2: ssh-ed25519\nEncryption: none\n"));

    const std::string renamed =
        KeyTool::convert(quorlet, key, "", "new phrase", PrivateKeyFormat::qkf, key, "renamed");
    EXPECT_EQ(renamed, key_test::keyPart(line) + " renamed");
    EXPECT_TRUE(readFile(key).starts_with("Morva-User-Key-File-3: ssh-ed25519\nEncryption: aes256-cbc\n"));

    // An empty comment removes it; the legacy version comes from the second pass.
    EXPECT_EQ(KeyTool::convert(quorlet, key, "new phrase", "", PrivateKeyFormat::qkfV2, key, ""),
              key_test::keyPart(line));
    EXPECT_TRUE(readFile(key).starts_with("Morva-User-Key-File-2: ssh-ed25519\nEncryption: none\n"));
    EXPECT_TRUE(workFolders(folder.path()).empty());
}

// Records each run's arguments and standard input, writes a prepared key wherever "-o" points,
// and lets the built generator answer the rest.
class RecordingGenerator {
public:
    RecordingGenerator()
    {
        KeyTool::generate(quorlet, KeyAlgorithm::ed25519, "", folder_ / "prepared.qkf", "prepared",
                          QKFVersion::current, 0);
        const std::string dir = folder_.path().string();
        writeFile(path(), "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                              dir +
                              "/log'\n"
                              "printf 'stdin:%s\\n--\\n' \"$(cat)\" >> '" +
                              dir +
                              "/log'\n"
                              "out=; previous=\n"
                              "for a in \"$@\"; do [ \"$previous\" = -o ] && out=$a; previous=$a; done\n"
                              "[ -z \"$out\" ] && exec '" +
                              quorlet.string() +
                              "' \"$@\"\n"
                              "cp '" +
                              dir + "/prepared.qkf' \"$out\"\n");
        fs::permissions(path(), fs::perms::owner_all);
    }
    fs::path path() const { return folder_ / "recorder"; }
    const fs::path &folder() const { return folder_.path(); }

    // The runs since the last call, each its arguments then "stdin:" and what it read, with the
    // work folder written as <work>.
    std::vector<std::vector<std::string>> takeRuns(const fs::path &destinationFolder)
    {
        std::vector<std::vector<std::string>> runs(1);
        std::istringstream log(readFile(folder_ / "log"));
        fs::remove(folder_ / "log");
        const std::string prefix = destinationFolder.string() + "/" + std::string(KeyTool::workFolderPrefix);
        for (std::string line; std::getline(log, line);) {
            if (line == "--") {
                runs.emplace_back();
                continue;
            }
            if (line.starts_with(prefix)) {
                const std::string uuid = line.substr(prefix.size(), 36);
                EXPECT_TRUE(kit::Uuid::parse(uuid) && kit::Uuid::parse(uuid)->text() == uuid) << line;
                line = "<work>" + line.substr(prefix.size() + 36);
            }
            runs.back().push_back(line);
        }
        runs.pop_back();
        return runs;
    }

private:
    TemporaryFolder folder_;
};

TEST(KeyToolOperations, CommandLinesInTheirOrder)
{
    RecordingGenerator generator;
    const TemporaryFolder folder;
    const fs::path destination = folder / "key";
    using Runs = std::vector<std::vector<std::string>>;
    const std::vector<std::string> list = {"<work>/generated.qkf", "-L", "stdin:"};

    KeyTool::generate(generator.path(), KeyAlgorithm::ed25519, "phrase", destination, "c", QKFVersion::legacy,
                      0);
    EXPECT_EQ(generator.takeRuns(folder.path()),
              (Runs{{"-t", "ed25519", "-C", "c", "--qkf-param", "version=2", "-o", "<work>/generated.qkf",
                     "--new-passphrase", "/dev/stdin", "stdin:phrase"},
                    list}));

    KeyTool::generate(generator.path(), KeyAlgorithm::ecdsa384, "", destination, "", QKFVersion::current, 1);
    EXPECT_EQ(generator.takeRuns(folder.path()),
              (Runs{{"-t", "ecdsa", "-b", "384", "-C", "", "-o", "<work>/generated.qkf", "--new-passphrase",
                     "/dev/stdin", "stdin:"},
                    list}));

    for (int bits : {2048, 2304, 4096, 8192}) {
        KeyTool::generate(generator.path(), KeyAlgorithm::rsa, "", destination, std::nullopt,
                          QKFVersion::current, bits);
        EXPECT_EQ(generator.takeRuns(folder.path()),
                  (Runs{{"-t", "rsa", "-b", std::to_string(bits), "-o", "<work>/generated.qkf",
                         "--new-passphrase", "/dev/stdin", "stdin:"},
                        list}));
    }

    const fs::path source = generator.folder() / "prepared.qkf";
    const std::vector<std::string> firstPass = {
        source.string(), "-P", "--old-passphrase", "/dev/stdin", "--new-passphrase",
        "/dev/null",     "-O", "private",          "-o",         "<work>/decrypted.qkf"};
    const auto with = [](std::vector<std::string> run, std::vector<std::string> more) {
        run.insert(run.end(), more.begin(), more.end());
        return run;
    };
    const std::vector<std::string> decryptedList = {"<work>/decrypted.qkf", "-L", "stdin:"};
    const auto secondPass = [](const char *type) {
        return std::vector<std::string>{"<work>/decrypted.qkf",
                                        "-P",
                                        "--old-passphrase",
                                        "/dev/null",
                                        "--new-passphrase",
                                        "/dev/stdin",
                                        "-O",
                                        type,
                                        "-o",
                                        "<work>/converted.key"};
    };
    KeyTool::convert(generator.path(), source, "old", "new", PrivateKeyFormat::qkfV2, destination, "c");
    EXPECT_EQ(generator.takeRuns(folder.path()),
              (Runs{with(firstPass, {"-C", "c", "stdin:old"}),
                    with(secondPass("private"), {"--qkf-param", "version=2", "stdin:new"}), decryptedList}));
    KeyTool::convert(generator.path(), source, "", "", PrivateKeyFormat::openssh, destination, std::nullopt);
    EXPECT_EQ(generator.takeRuns(folder.path()),
              (Runs{with(firstPass, {"stdin:"}), with(secondPass("private-openssh-new"), {"stdin:"}),
                    decryptedList}));
    EXPECT_TRUE(workFolders(folder.path()).empty());
}

// Refused input starts nothing and makes no folder: with the destination in a folder that does
// not exist, anything that reached the folder would fail with ENOENT instead of its sentence.
TEST(KeyToolOperations, RefusedInputIsReportedBeforeAnyFolderOrChild)
{
    RecordingGenerator generator;
    const fs::path destination = missingFolder / "key";
    const TemporaryFolder folder;
    const fs::path link = folder / "link.qkf";
    fs::create_symlink(generator.folder() / "prepared.qkf", link);
    const fs::path source = generator.folder() / "prepared.qkf";
    const std::string badComment = "tab\there";
    const auto generateRsa = [&](int bits, const std::optional<std::string> &comment,
                                 const std::string &passphrase = "") {
        return [&, bits, comment, passphrase] {
            KeyTool::generate(generator.path(), KeyAlgorithm::rsa, passphrase, destination, comment,
                              QKFVersion::current, bits);
        };
    };
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {generateRsa(1024, std::nullopt), KeyTool::rsaBitsSentence},
        {generateRsa(2047, std::nullopt), KeyTool::rsaBitsSentence},
        {generateRsa(2049, std::nullopt), KeyTool::rsaBitsSentence},
        {generateRsa(3000, std::nullopt), KeyTool::rsaBitsSentence},
        {generateRsa(8448, std::nullopt), KeyTool::rsaBitsSentence},
        {generateRsa(0, badComment), KeyTool::commentSentence}, // the comment comes first
        {generateRsa(2048, std::nullopt, "two\nlines"), KeyTool::passphraseSentence},
        {[&] {
             KeyTool::convert(generator.path(), link, "", "", PrivateKeyFormat::qkf, destination, badComment);
         },
         KeyTool::sourceSentence}, // the link before the comment
        {[&] {
             KeyTool::convert(generator.path(), source, "", "", PrivateKeyFormat::qkf, destination,
                              badComment);
         },
         KeyTool::commentSentence},
        {[&] {
             KeyTool::convert(generator.path(), source, "", std::string(4097, 'x'), PrivateKeyFormat::qkf,
                              destination, std::nullopt);
         },
         KeyTool::passphraseSentence},
    };
    for (const auto &[call, sentence] : cases)
        EXPECT_EQ(profileErrorOf(call), sentence);
    EXPECT_FALSE(fs::exists(generator.folder() / "log")) << "no generator ran";

    // The platform's error once a folder is needed.
    EXPECT_EQ(systemErrorOf(generateRsa(2048, std::nullopt)), ENOENT);
}

TEST(KeyToolOperations, FailuresKeepTheDestinationAndLeaveNoWorkFolder)
{
    const TemporaryFolder folder;
    const fs::path source = folder / "source.qkf";
    KeyTool::generate(quorlet, KeyAlgorithm::ed25519, "right", source, std::nullopt, QKFVersion::current, 0);
    const fs::path destination = folder / "existing";
    writeFile(destination, "existing bytes\n");
    // A destination that is a folder cannot be renamed over.
    const fs::path busy = folder / "busy";
    fs::create_directory(busy);
    writeFile(busy / "inside", "kept");
    // A generator whose key cannot be read back after the pass.
    const fs::path broken = folder / "broken-generator";
    writeFile(broken, "#!/bin/sh\nprevious=\nfor a in \"$@\"; do [ \"$previous\" = -o ] && "
                      "echo 'not a key' > \"$a\"; previous=$a; done\n"
                      "case \" $* \" in *' -L '*) exec '" +
                          quorlet.string() + "' \"$@\";; esac\n");
    fs::permissions(broken, fs::perms::owner_all);

    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] {
             KeyTool::convert(quorlet, source, "wrong", "", PrivateKeyFormat::qkf, destination, std::nullopt);
         },
         KeyTool::generatorFailureSentence},
        {[&] {
             KeyTool::generate(quorlet, KeyAlgorithm::ed25519, "", destination, "bad\x01",
                               QKFVersion::current, 0);
         },
         KeyTool::commentSentence},
        {[&] {
             KeyTool::generate(broken, KeyAlgorithm::ed25519, "", destination, std::nullopt,
                               QKFVersion::current, 0);
         },
         KeyTool::generatorFailureSentence},
        {[&] {
             KeyTool::generate(quorlet, KeyAlgorithm::ed25519, "", busy, std::nullopt, QKFVersion::current,
                               0);
         },
         KeyTool::generatedRenameSentence},
        {[&] {
             KeyTool::convert(quorlet, source, "right", "", PrivateKeyFormat::openssh, busy, std::nullopt);
         },
         KeyTool::convertedRenameSentence},
    };
    for (const auto &[call, sentence] : cases) {
        EXPECT_EQ(profileErrorOf(call), sentence);
        EXPECT_EQ(readFile(destination), "existing bytes\n") << sentence;
        EXPECT_EQ(kit_test::namesIn(busy), std::vector<std::string>{"inside"}) << sentence;
        EXPECT_TRUE(workFolders(folder.path()).empty()) << sentence;
    }
}

// The rename as a user who may write the folder but not replace someone else's file in it: a
// sticky folder and a destination that root owns. The operations run in a child that has become
// nobody, with a copy of the generator that nobody can reach wherever the build lies; it reports
// through its exit status (1: a rename was not refused with its sentence, or a work folder was
// left; 2: it could not become nobody).
TEST(KeyToolOperations, RenameRefusedToAnotherUser)
{
    ASSERT_EQ(::geteuid(), 0u) << "becoming another user needs root";
    const TemporaryFolder folder;
    fs::permissions(folder.path(), fs::perms(0755));
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    writeFile(shared / "id", "root's key\n");
    const fs::path source = folder / "source.qkf";
    KeyTool::generate(quorlet, KeyAlgorithm::ed25519, "", source, std::nullopt, QKFVersion::current, 0);
    fs::permissions(source, fs::perms(0644));
    const test_support::ReachableCopy generator(quorlet);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const fs::path destination = shared / "id";
        const bool generateRefused = profileErrorOf([&] {
                                         KeyTool::generate(generator.path(), KeyAlgorithm::ed25519, "",
                                                           destination, std::nullopt, QKFVersion::current, 0);
                                     }) == KeyTool::generatedRenameSentence;
        const bool convertRefused = profileErrorOf([&] {
                                        KeyTool::convert(generator.path(), source, "", "",
                                                         PrivateKeyFormat::qkf, destination, std::nullopt);
                                    }) == KeyTool::convertedRenameSentence;
        ::_exit(generateRefused && convertRefused && workFolders(shared).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(shared / "id"), "root's key\n");
    EXPECT_EQ(kit_test::namesIn(shared), std::vector<std::string>{"id"});
}

TEST(KeyToolOperations, RelativePathsReachTheGeneratorAbsolute)
{
    const TemporaryFolder folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    std::string line;
    std::string listed;
    const std::string sentence = profileErrorOf([&] {
        line =
            KeyTool::generate(quorlet, KeyAlgorithm::ed25519, "", "-L", std::nullopt, QKFVersion::current, 0);
        listed = KeyTool::publicKey(quorlet, "-L");
        KeyTool::convert(quorlet, "-L", "", "", PrivateKeyFormat::openssh, "-o", std::nullopt);
    });
    fs::current_path(previous);
    EXPECT_EQ(sentence, noError);
    EXPECT_EQ(listed, line);
    EXPECT_TRUE(fs::is_regular_file(folder / "-L"));
    EXPECT_EQ(key_test::keyPart(shellLine("ssh-keygen -y -f " + quoted(folder / "-o"))),
              key_test::keyPart(line));
}

TEST(KeyToolOperations, PublicKeyFilesEndInOneLineFeed)
{
    const TemporaryFolder folder;
    const std::string line =
        KeyTool::generate(quorlet, KeyAlgorithm::ecdsa, "", folder / "id", "comment", QKFVersion::current, 0);
    const mode_t previousMask = ::umask(022);
    KeyTool::exportPublicKey(quorlet, line, PublicKeyFormat::authorizedKeys, folder / "id.pub");
    KeyTool::exportPublicKey(quorlet, line, PublicKeyFormat::rfc4716, folder / "id.rfc");
    KeyTool::savePublicKey("abc", folder / "abc");
    KeyTool::savePublicKey("abc\n", folder / "abc2");
    ::umask(previousMask);
    EXPECT_EQ(readFile(folder / "id.pub"), line + "\n");
    const std::string block = readFile(folder / "id.rfc");
    EXPECT_TRUE(block.starts_with("---- BEGIN SSH2 PUBLIC KEY ----\n")) << block;
    EXPECT_TRUE(block.ends_with("---- END SSH2 PUBLIC KEY ----\n")) << block;
    EXPECT_EQ(shellLine("ssh-keygen -i -m RFC4716 -f " + quoted(folder / "id.rfc")), key_test::keyPart(line));
    EXPECT_EQ(readFile(folder / "abc"), "abc\n");
    EXPECT_EQ(readFile(folder / "abc2"), "abc\n\n");
    for (const char *name : {"id.pub", "id.rfc", "abc"})
        EXPECT_EQ(modeOf(folder / name), 0644u) << name;

    // However many line feeds the generator ends with, the file has one.
    const fs::path trailing = folder / "trailing-generator";
    writeFile(trailing, "#!/bin/sh\ncat; printf '\\n\\n\\r\\n'\n");
    fs::permissions(trailing, fs::perms::owner_all);
    KeyTool::exportPublicKey(trailing, line, PublicKeyFormat::authorizedKeys, folder / "t.pub");
    EXPECT_EQ(readFile(folder / "t.pub"), line + "\n");

    // A folder as destination is the platform's error and stays as it was.
    const fs::path busy = folder / "busy";
    fs::create_directory(busy);
    writeFile(busy / "inside", "kept");
    EXPECT_EQ(systemErrorOf(
                  [&] { KeyTool::exportPublicKey(quorlet, line, PublicKeyFormat::authorizedKeys, busy); }),
              EISDIR);
    EXPECT_EQ(kit_test::namesIn(busy), std::vector<std::string>{"inside"});
    EXPECT_EQ(kit_test::namesIn(folder.path()),
              (std::vector<std::string>{"abc", "abc2", "busy", "id", "id.pub", "id.rfc", "t.pub",
                                        "trailing-generator"}));
}

TEST(KeyToolOperations, SourcesAndComments)
{
    const TemporaryFolder folder;
    writeFile(folder / "limit", std::string(KeyTool::sourceFileLimit, 'k'));
    writeFile(folder / "over", std::string(KeyTool::sourceFileLimit + 1, 'k'));
    fs::create_symlink(folder / "limit", folder / "link");
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const std::pair<const char *, const char *> sources[] = {
        {"limit", noError},
        {"over", KeyTool::sourceSentence},
        {"link", KeyTool::sourceSentence},
        {"folder", KeyTool::sourceSentence},
        {"fifo", KeyTool::sourceSentence},
    };
    for (const auto &[name, sentence] : sources)
        EXPECT_EQ(profileErrorOf([&] { KeyTool::validateSource(folder / name); }), sentence) << name;
    EXPECT_EQ(systemErrorOf([&] { KeyTool::validateSource(folder / "missing"); }), ENOENT);

    const std::pair<std::optional<std::string>, bool> comments[] = {
        {std::nullopt, true},
        {"", true},
        {std::string(1024, 'c'), true},
        {"\u00e9l\u00e8ve " + std::string(1016, 'c'), true}, // 1024 bytes
        {std::string(1025, 'c'), false},
        {"with\ttab", false},
        {"line\nbreak", false},
        {"zero\u200bwidth", false},
        {"bad \xff byte", false},
    };
    for (const auto &[comment, accepted] : comments)
        EXPECT_EQ(profileErrorOf([&] { KeyTool::validateComment(comment); }),
                  accepted ? noError : KeyTool::commentSentence)
            << comment.value_or("(absent)").substr(0, 20);
}

} // namespace
