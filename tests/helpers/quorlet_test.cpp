/*
 * The built key generator quorlet, run as the key tool runs it (a pipe on standard input,
 * standard error to /dev/null), with ssh-keygen and ssh-add as the oracles: every command line
 * the key tool and its scenarios send, for every key type; keys from ssh-keygen there and back;
 * the scenario comment through every format and the comments refused; failures that leave the
 * destination as it was and no temporary file; listing that never reads standard input; a public
 * line of 1 MiB through the pipes.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "../shared/ssh_agent_process.h"
#include "support/sshd_server.h"
#include "../shared/test_paths.h"

namespace {

using sshtest::ProgramRun;
using sshtest::TempDir;
using Args = std::vector<std::string>;

const std::string kQuorlet = test_support::binaryDir() + "/libexec/kestrune/quorlet";

ProgramRun quorlet(const Args &args, const std::string &input = "\n")
{
    return sshtest::runProgram(kQuorlet, args, input);
}

std::string withoutLineEnd(std::string s)
{
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

std::string shellOutput(const std::string &command)
{
    std::string out;
    EXPECT_EQ(sshtest::run(command, &out), 0) << command;
    return withoutLineEnd(out);
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

unsigned modeOf(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Entries of the folder whose names begin with prefix.
std::vector<std::string> entriesWithPrefix(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> found;
    DIR *d = opendir(folder.c_str());
    while (dirent *e = d ? readdir(d) : nullptr)
        if (std::string(e->d_name).starts_with(prefix))
            found.push_back(e->d_name);
    if (d)
        closedir(d);
    return found;
}

// What the private-file writer names its temporary files.
const std::string kTemporaryPrefix = ".kestrune-session-";

// The 50-byte comment of the key-comment scenario.
const std::string kScenarioComment = "-literal ;$(printf unused) κλειδί \\\"quoted  ";

struct KeyType {
    const char *name, *type;
    Args arguments;
};

const KeyType kTypes[] = {
    {"ed25519", "ssh-ed25519", {"-t", "ed25519"}},
    {"rsa", "ssh-rsa", {"-t", "rsa", "-b", "2048"}},
    {"p256", "ecdsa-sha2-nistp256", {"-t", "ecdsa", "-b", "256"}},
    {"p384", "ecdsa-sha2-nistp384", {"-t", "ecdsa", "-b", "384"}},
    {"p521", "ecdsa-sha2-nistp521", {"-t", "ecdsa", "-b", "521"}},
};

Args with(Args base, const Args &more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// The public exports of a line: the same line, and an RFC 4716 file (written to rfc) whose public
// line is the line again.
void expectExportsKeep(const std::string &line, const std::string &rfc)
{
    EXPECT_EQ(sshtest::runProgram(kQuorlet, {"/dev/stdin", "-O", "public-openssh"}, line + "\n").output,
              line + "\n");
    ProgramRun block = sshtest::runProgram(kQuorlet, {"/dev/stdin", "-O", "public"}, line + "\n");
    EXPECT_EQ(block.status, 0);
    EXPECT_TRUE(block.output.starts_with("---- BEGIN SSH2 PUBLIC KEY ----\n"));
    EXPECT_TRUE(block.output.ends_with("---- END SSH2 PUBLIC KEY ----\n"));
    sshtest::writeFile(rfc, block.output);
    EXPECT_EQ(quorlet({rfc, "-L"}).output, line + "\n");
}

TEST(Quorlet, EveryCommandLineOfTheKeyToolWorksForEveryKeyType)
{
    TempDir dir;
    for (const KeyType &t : kTypes) {
        SCOPED_TRACE(t.name);
        std::string base = dir.file(t.name), comment = std::string("key of type ") + t.name;
        std::string generated = base + ".qkf", decrypted = base + "-decrypted.qkf",
                    openssh = base + ".openssh", legacy = base + "-v2.qkf", plain = base + "-plain.openssh",
                    rfc = base + ".rfc";

        // Generate: QKF 3, protected, 0600.
        ASSERT_EQ(
            quorlet(with(t.arguments, {"-C", comment, "-o", generated, "--new-passphrase", "/dev/stdin"}),
                    "first pass\n")
                .status,
            0);
        std::string text = sshtest::readFile(generated);
        EXPECT_TRUE(
            text.starts_with("Morva-User-Key-File-3: " + std::string(t.type) + "\nEncryption: aes256-cbc\n"))
            << text;
        EXPECT_EQ(modeOf(generated), 0600u);

        // The public line and the fingerprint, of the file and of its line, need no passphrase.
        ProgramRun listed = quorlet({generated, "-L"});
        ASSERT_EQ(listed.status, 0);
        std::string line = withoutLineEnd(listed.output);
        EXPECT_TRUE(line.starts_with(std::string(t.type) + " ")) << line;
        EXPECT_TRUE(line.ends_with(" " + comment)) << line;
        ProgramRun of_file = quorlet({generated, "-l", "-E", "sha256"});
        ProgramRun of_line = sshtest::runProgram(kQuorlet, {"/dev/stdin", "-l", "-E", "sha256"}, line + "\n");
        ASSERT_EQ(of_file.status, 0);
        EXPECT_EQ(of_line.status, 0);
        EXPECT_EQ(of_file.output, of_line.output);
        EXPECT_TRUE(contains(of_file.output, " SHA256:")) << of_file.output;

        // Convert, first pass: unprotected QKF 3.
        ASSERT_EQ(quorlet({generated, "-P", "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/null",
                           "-O", "private", "-o", decrypted},
                          "first pass\n")
                      .status,
                  0);
        EXPECT_TRUE(contains(sshtest::readFile(decrypted), "\nEncryption: none\n"));
        EXPECT_EQ(quorlet({decrypted, "-L"}).output, line + "\n");

        // Second pass to protected OpenSSH, which ssh-keygen opens and fingerprints as we do.
        ASSERT_EQ(quorlet({decrypted, "-P", "--old-passphrase", "/dev/null", "--new-passphrase", "/dev/stdin",
                           "-O", "private-openssh-new", "-o", openssh},
                          "second pass\n")
                      .status,
                  0);
        EXPECT_EQ(modeOf(openssh), 0600u);
        EXPECT_EQ(shellOutput("ssh-keygen -y -P 'second pass' -f " + openssh), line);
        std::string theirs = shellOutput("ssh-keygen -l -E sha256 -f " + openssh);
        EXPECT_TRUE(contains(of_file.output, theirs.substr(theirs.find("SHA256:"), 50))) << theirs;
        // Its comment is sealed: the public line shows none without the passphrase, all of it with.
        EXPECT_EQ(quorlet({openssh, "-L"}).output, line.substr(0, line.size() - comment.size() - 1) + "\n");
        EXPECT_EQ(
            quorlet({openssh, "--old-passphrase", "/dev/stdin", "-O", "public-openssh"}, "second pass\n")
                .output,
            line + "\n");

        // Second pass to QKF 2, then decrypted to OpenSSH without -P.
        ASSERT_EQ(quorlet({decrypted, "-P", "--old-passphrase", "/dev/null", "--new-passphrase", "/dev/stdin",
                           "-O", "private", "-o", legacy, "--qkf-param", "version=2"},
                          "third pass\n")
                      .status,
                  0);
        EXPECT_TRUE(sshtest::readFile(legacy).starts_with("Morva-User-Key-File-2: " + std::string(t.type) +
                                                          "\nEncryption: aes256-cbc\n"));
        ASSERT_EQ(quorlet({legacy, "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/null", "-O",
                           "private-openssh-new", "-o", plain},
                          "third pass\n")
                      .status,
                  0);
        EXPECT_EQ(shellOutput("ssh-keygen -y -f " + plain), line);

        expectExportsKeep(line, rfc);
        EXPECT_EQ(shellOutput("ssh-keygen -i -m RFC4716 -f " + rfc) + " " + comment, line);
    }
    EXPECT_TRUE(entriesWithPrefix(dir.path(), kTemporaryPrefix).empty());
}

TEST(Quorlet, SshKeygenKeysConvertAndOurOpenSshOutputLoadsIntoTheAgent)
{
    TempDir dir;
    test_support::AgentProcess agent;
    for (const char *options : {"-t ed25519", "-t ecdsa -b 384", "-t rsa -b 2048"}) {
        SCOPED_TRACE(options);
        std::string key = dir.file("theirs"), qkf = dir.file("ours.qkf"), back = dir.file("back");
        unlink(key.c_str());
        unlink((key + ".pub").c_str());
        ASSERT_EQ(sshtest::run("ssh-keygen -q " + std::string(options) +
                               " -N 'their pass' -C 'their comment' -f " + key),
                  0);
        std::string their_line = shellOutput("cat " + key + ".pub");
        ASSERT_EQ(quorlet({key, "-P", "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/null", "-O",
                           "private", "-o", qkf, "-C", "Kestrune confirmation key"},
                          "their pass\n")
                      .status,
                  0);
        ASSERT_EQ(quorlet({qkf, "-P", "--old-passphrase", "/dev/null", "--new-passphrase", "/dev/stdin", "-O",
                           "private-openssh-new", "-o", back})
                      .status,
                  0);
        std::string ours = shellOutput("ssh-keygen -y -f " + back);
        std::string their_key = their_line.substr(0, their_line.find(' ', their_line.find(' ') + 1));
        EXPECT_EQ(ours, their_key + " Kestrune confirmation key");
        std::string out;
        ASSERT_EQ(agent.add(back, &out), 0) << out;
        out.clear();
        ASSERT_EQ(sshtest::run("SSH_AUTH_SOCK=" + agent.socket() + " ssh-add -L", &out), 0);
        EXPECT_TRUE(contains(out, ours + "\n")) << out;
    }
}

TEST(Quorlet, TheScenarioCommentGoesThroughEveryFormatAndBadCommentsTouchNothing)
{
    ASSERT_EQ(kScenarioComment.size(), 50u);
    TempDir dir;
    std::string key = dir.file("comment-original.qkf"), converted = dir.file("comment-converted.key"),
                rfc = dir.file("comment-public.pub");
    ASSERT_EQ(quorlet({"-t", "ed25519", "-C", kScenarioComment, "-o", key, "--new-passphrase", "/dev/stdin"},
                      "κλειδί passphrase\n")
                  .status,
              0);
    EXPECT_TRUE(contains(sshtest::readFile(key), "\nComment: " + kScenarioComment + "\n"));
    std::string line = withoutLineEnd(quorlet({key, "-L"}).output);
    EXPECT_TRUE(line.ends_with(" " + kScenarioComment)) << line;

    ASSERT_EQ(quorlet({key, "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/stdin", "-O",
                       "private-openssh-new", "-o", converted},
                      "κλειδί passphrase\nnew one\n")
                  .status,
              0);
    EXPECT_EQ(shellOutput("ssh-keygen -y -P 'new one' -f " + converted), line);
    expectExportsKeep(line, rfc);

    // An explicit empty comment removes it.
    std::string removed = dir.file("removed-comment.qkf");
    ASSERT_EQ(quorlet({key, "-P", "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/null", "-O",
                       "private", "-o", removed, "-C", ""},
                      "κλειδί passphrase\n")
                  .status,
              0);
    EXPECT_EQ(quorlet({removed, "-L"}).output, line.substr(0, line.find(' ', line.find(' ') + 1)) + "\n");

    EXPECT_EQ(quorlet({"-t", "ed25519", "-C", std::string(1024, 'a'), "-o", dir.file("long.qkf"),
                       "--new-passphrase", "/dev/null"})
                  .status,
              0);
    std::string sentinel = dir.file("invalid-comment.qkf");
    for (const std::string &bad :
         {std::string(512, 'a') + std::string(256, 'x') + std::string(257, 'y'), std::string("a\tb"),
          std::string("a\u200bb"), std::string("a\nPRIVATE"), std::string("a\r"), std::string("\xff\xfe")}) {
        SCOPED_TRACE(bad);
        sshtest::writeFile(sentinel, "PRESERVE");
        EXPECT_NE(
            quorlet({"-t", "ed25519", "-C", bad, "-o", sentinel, "--new-passphrase", "/dev/stdin"}, "pw\n")
                .status,
            0);
        EXPECT_NE(quorlet({key, "-P", "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/null", "-O",
                           "private", "-o", sentinel, "-C", bad},
                          "κλειδί passphrase\n")
                      .status,
                  0);
        EXPECT_EQ(sshtest::readFile(sentinel), "PRESERVE");
    }
    EXPECT_TRUE(entriesWithPrefix(dir.path(), kTemporaryPrefix).empty());
}

TEST(Quorlet, FailuresExitNonZeroAndLeaveTheDestinationAsItWas)
{
    TempDir dir;
    std::string key = dir.file("key.qkf"), pub = dir.file("key.pub"), dest = dir.file("dest");
    ASSERT_EQ(quorlet({"-t", "ed25519", "-o", key, "--new-passphrase", "/dev/stdin"}, "right\n").status, 0);
    sshtest::writeFile(pub, quorlet({key, "-L"}).output);
    mkdir(dir.file("folder").c_str(), 0700);
    Args convert_to_dest{
        "-P", "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/null", "-O", "private", "-o", dest};
    struct Case {
        const char *name;
        Args args;
        std::string input;
    } cases[] = {
        {"wrong passphrase", with({key}, convert_to_dest), "wrong\n"},
        {"no passphrase for a protected key",
         {key, "--old-passphrase", "/dev/null", "-O", "private", "-o", dest},
         "\n"},
        {"a public-only source", with({pub}, convert_to_dest), "right\n"},
        {"a source that does not exist", with({dir.file("missing")}, convert_to_dest), "right\n"},
        {"a folder as source", with({dir.file("folder")}, convert_to_dest), "right\n"},
        {"a missing destination folder",
         {key, "--old-passphrase", "/dev/stdin", "-O", "private", "-o", dir.file("nowhere/dest")},
         "right\n"},
        {"an unknown option", {"-t", "ed25519", "-o", dest, "-Z"}, "\n"},
        {"RSA 2049", {"-t", "rsa", "-b", "2049", "-o", dest, "--new-passphrase", "/dev/null"}, "\n"},
        {"RSA 1024", {"-t", "rsa", "-b", "1024", "-o", dest, "--new-passphrase", "/dev/null"}, "\n"},
        {"ECDSA 512", {"-t", "ecdsa", "-b", "512", "-o", dest, "--new-passphrase", "/dev/null"}, "\n"},
        {"a passphrase file other than stdin or null",
         {"-t", "ed25519", "-o", dest, "--new-passphrase", key},
         "\n"},
        {"a second path", {key, "-L", dest}, "\n"},
        {"an option given twice", {"-t", "ed25519", "-o", dest, "-o", dest}, "\n"},
        {"a value missing", {"-t", "ed25519", "-o"}, "\n"},
        {"a private key without -o", {key, "--old-passphrase", "/dev/stdin", "-O", "private"}, "right\n"},
        {"two actions", {key, "-L", "-l"}, "\n"},
        {"a digest we do not make", {key, "-l", "-E", "md5"}, "\n"},
        {"key and passphrase both on stdin",
         {"/dev/stdin", "--old-passphrase", "/dev/stdin", "-O", "public"},
         "\n"},
        {"an encrypted key listed without its public half", {dir.file("pem"), "-L"}, "\n"},
    };
    ASSERT_EQ(sshtest::run("ssh-keygen -q -t rsa -b 2048 -m PEM -N 'pem pass' -f " + dir.file("pem")), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sshtest::writeFile(dest, "PRESERVE");
        ProgramRun run = quorlet(c.args, c.input);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(sshtest::readFile(dest), "PRESERVE");
        EXPECT_TRUE(entriesWithPrefix(dir.path(), kTemporaryPrefix).empty());
    }

    // A symbolic link at the destination is replaced, never followed.
    std::string target = dir.file("target"), link = dir.file("link");
    sshtest::writeFile(target, "TARGET");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(quorlet({key, "--old-passphrase", "/dev/stdin", "-O", "private", "-o", link}, "right\n").status,
              0);
    EXPECT_EQ(sshtest::readFile(target), "TARGET");
    EXPECT_EQ(modeOf(link), 0600u); // a regular file now, with the private mode
    EXPECT_TRUE(
        sshtest::readFile(link).starts_with("Morva-User-Key-File-3: ssh-ed25519\nEncryption: none\n"));
}

TEST(Quorlet, ListingAFileNeverReadsStandardInputNorWaitsOnAPipe)
{
    TempDir dir;
    std::string key = dir.file("key.qkf"), fifo = dir.file("fifo");
    ASSERT_EQ(
        quorlet({"-t", "ecdsa", "-b", "256", "-o", key, "--new-passphrase", "/dev/stdin"}, "pw\n").status, 0);
    for (const Args &args : {Args{key, "-L"}, Args{key, "-l", "-E", "sha256"}}) {
        ProgramRun run = sshtest::runProgramWithIdleInput(kQuorlet, args, 20000);
        EXPECT_EQ(run.status, 0) << args[1];
        EXPECT_TRUE(run.output.starts_with("ecdsa-sha2-nistp256 ")) << run.output;
    }
    // A named pipe where the key file should be is refused at once, with no writer ever coming.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProgramRun run = sshtest::runProgramWithIdleInput(kQuorlet, {fifo, "-L"}, 20000);
    EXPECT_GT(run.status, 0);
}

TEST(Quorlet, APublicLineOfOneMebibyteCrossesThePipes)
{
    // An opaque key type: its blob is carried whole.
    std::string type = "ssh-large@example.com";
    std::string payload(786000, 'k');
    std::string blob;
    auto u32 = [&](size_t n) {
        for (int shift = 24; shift >= 0; shift -= 8)
            blob += static_cast<char>((n >> shift) & 0xff);
    };
    u32(type.size());
    blob += type;
    u32(payload.size());
    blob += payload;
    TempDir dir;
    sshtest::writeFile(dir.file("blob"), blob);
    std::string b64 = shellOutput("base64 -w0 " + dir.file("blob"));
    std::string line = type + " " + b64 + " big";
    ASSERT_LE(line.size(), 1u << 20);
    ASSERT_GT(line.size(), (1u << 20) - 1000);
    ProgramRun run = sshtest::runProgram(kQuorlet, {"/dev/stdin", "-O", "public-openssh"}, line + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, line + "\n");
    // One byte over the runner's bound is refused.
    EXPECT_NE(sshtest::runProgram(kQuorlet, {"/dev/stdin", "-O", "public-openssh"},
                                  std::string((1u << 20) + 2, 'x'))
                  .status,
              0);
}

} // namespace
