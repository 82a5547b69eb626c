/*
 * vosk's command line and operands: every bad one is a "FATAL ERROR:" line and status 1 before
 * anything connects (the port they name is held by the test and never sees a connection).
 */
#include "support/tcp_peers.h"
#include "support/trelk_harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using trelktest::HelperProcess;

TEST(VoskCommandLine, BadCommandLinesStopBeforeConnecting)
{
    uint16_t port = 0;
    int listener = sshtest::holdLoopbackPort(port);
    ASSERT_GE(listener, 0);
    fcntl(listener, F_SETFL, O_NONBLOCK);
    const std::string p = std::to_string(port);
    const std::string longPath = "/" + std::string(4096, 'a');
    struct Case {
        std::vector<std::string> arguments;
        std::string line; // part of the "FATAL ERROR: " line on the terminal
    };
    const std::vector<Case> cases{
        {{"-sftp", "-P", p, "-x", "/a", "127.0.0.1:/b"}, "Unknown option \"-x\"."},
        {{"-sftp", "-P", p, "-L", "1:h:2", "/a", "127.0.0.1:/b"}, "Unknown option \"-L\"."},
        {{"-sftp", "-P"}, "Option \"-P\" needs an argument."},
        {{"-sftp", "-P", "0", "/a", "127.0.0.1:/b"}, "Invalid port number \"0\"."},
        {{"-sftp", "-P", p, "/a"}, "Give at least one source and a target."},
        {{"-sftp", "-P", p, "/a", "127.0.0.1:relative"}, "The remote path \"relative\" must be absolute"},
        {{"-sftp", "-P", p, "127.0.0.1:relative", "/b"}, "The remote path \"relative\" must be absolute"},
        {{"-sftp", "-P", p, "/a", "127.0.0.1:" + longPath}, "must be absolute and at most 4096 bytes."},
        {{"-sftp", "-P", p, "127.0.0.1:" + longPath, "/l"}, "at most 4096 bytes."},
        // Options only before the first operand: a later "-r" is an operand, and not a valid one.
        {{"-sftp", "-P", p, "/a", "-r", "127.0.0.1:/b"},
         "The operand \"-r\" is neither an absolute local path nor host:path."},
        {{"-sftp", "-P", p, "/a", "/b"}, "A download copies remote files only: \"/a\" is local."},
        {{"-sftp", "-P", p, "127.0.0.1:/a", "/b", "127.0.0.1:/c"},
         "An upload copies local files only: \"127.0.0.1:/a\" is remote."},
        {{"-sftp", "-P", p, "127.0.0.1:/a", "localhost:/b", "/c"},
         "Every remote source must be on the same host."},
        {{"-sftp", "-P", p, "[::1:/a", "/b"}, "has no closing \"]:\"."},
        {{"-sftp", "-P", p, ":/a", "/b"}, "The remote operand \":/a\" names no host."},
        {{"-sftp", "-P", p, "", "/b"}, "An operand is empty."},
        {{"-sftp", "-P", p, "-kestrune-sftp-keep-partial", "/r", "/a", "127.0.0.1:/b"},
         "Option \"-kestrune-sftp-keep-partial\" must come first."},
        // A partial copy is one file; a resume file that cannot be read stops the run too.
        {{"-kestrune-sftp-keep-partial", "/r", "-sftp", "-P", p, "-r", "/a", "127.0.0.1:/b"},
         "A partial transfer is kept for one file only, without -r."},
        {{"-kestrune-sftp-resume", "/r", "-sftp", "-P", p, "/a", "/c", "127.0.0.1:/b"},
         "A partial transfer is kept for one file only, without -r."},
        {{"-kestrune-sftp-resume", "/nonexistent/resume", "-sftp", "-P", p, "/a", "127.0.0.1:/b"},
         "The resume file cannot be used (cannot be read: No such file or directory)"},
    };
    for (std::size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(i);
        HelperProcess vosk(trelktest::helperPath("vosk"), cases[i].arguments);
        EXPECT_EQ(vosk.waitExit(), 1) << vosk.output();
        std::size_t fatal = vosk.output().find("FATAL ERROR: ");
        ASSERT_NE(fatal, std::string::npos) << vosk.output();
        EXPECT_NE(vosk.output().find(cases[i].line, fatal), std::string::npos) << vosk.output();
        EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "a connection was made";
    }
    close(listener);
}

TEST(VoskCommandLine, EscapedWildcardsCountAsOneByte)
{
    // 2048 escaped "*" are a 2049-byte path: accepted, so the run gets as far as connecting to
    // the held port, where nobody answers the SSH greeting; a hang-up ends it.
    uint16_t port = 0;
    int listener = sshtest::holdLoopbackPort(port);
    ASSERT_GE(listener, 0);
    std::string escaped = "/";
    for (int i = 0; i < 2048; i++)
        escaped += "\\*";
    HelperProcess vosk(trelktest::helperPath("vosk"),
                       {"-sftp", "-P", std::to_string(port), "127.0.0.1:" + escaped, "/l"});
    int connection = -1;
    EXPECT_TRUE(vosk.waitUntil([&] { return (connection = accept(listener, nullptr, nullptr)) >= 0; }))
        << vosk.output();
    vosk.hangUp();
    EXPECT_NE(vosk.waitExit(), std::optional<int>(0));
    if (connection >= 0)
        close(connection);
    close(listener);
}

} // namespace
