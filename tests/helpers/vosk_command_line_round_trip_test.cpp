/*
 * The copy helper's command line both ways: what kit writes for a transfer
 * (FileTransferRequest::arguments) read back by the helper's own parser and its operand reader
 * (vosk/copy_request.h), compared with the request field by field. The table of transfers gives
 * every switch the helper reads at least once, and operands that need escapes or brackets.
 */
#include "support/command_line_round_trip.h"

#include "../shared/profile_options_support.h"

#include "kit/transfer/file_transfer_request.h"
#include "vosk/copy_request.h"

#include <gtest/gtest.h>

namespace {

using kit::ConnectionOptions;
using kit::FileTransferRequest;
using kit_test::pin;
using kit_test::withOptions;
using D = kit::TransferDirection;
using ResumeFile = FileTransferRequest::ResumeFile;

kit::ConnectionProfile server(std::string host = "fileserver", std::string user = "ana", std::string key = "")
{
    return kit::ConnectionProfile("files", kit::ConnectionKind::ssh, std::move(host), 2222, std::move(user),
                                  std::move(key), 9600);
}

std::vector<std::string> texts(const std::vector<std::filesystem::path> &paths)
{
    return {paths.begin(), paths.end()};
}

struct Case {
    FileTransferRequest request;
    std::optional<std::string> localPath = std::nullopt; // the private stage
    std::optional<ResumeFile> resumeFile = std::nullopt;
};

void expectRead(const Case &c)
{
    const FileTransferRequest &r = c.request;
    const std::vector<std::string> arguments = r.arguments(c.localPath, c.resumeFile);
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const helper::CommandLine line = roundtrip::parsed(arguments, helper::Grammar::copy);
    const kit::ConnectionProfile p = r.profile.validated(false);

    EXPECT_TRUE(line.sftpOnly);
    EXPECT_EQ(line.port, p.port);
    EXPECT_EQ(line.recursive, r.recursive);
    EXPECT_EQ(line.preserveTimes, r.preserveFileTimes);
    roundtrip::expectLoginPart(line, p);
    const bool continues = c.resumeFile && c.resumeFile->continues;
    const bool keeps = c.resumeFile && !c.resumeFile->continues;
    EXPECT_EQ(line.resumeFile, continues ? std::optional(c.resumeFile->path) : std::nullopt);
    EXPECT_EQ(line.keepPartialFile, keeps ? std::optional(c.resumeFile->path) : std::nullopt);

    const vosk::CopyRequest copy = vosk::CopyRequest::fromOperands(line.operands);
    EXPECT_EQ(copy.host, p.host);
    const std::string local = c.localPath.value_or(r.localFile.string());
    if (r.direction == D::upload) {
        EXPECT_EQ(copy.direction, vosk::Direction::upload);
        EXPECT_EQ(copy.sources, c.localPath ? std::vector{local} : texts(r.localFiles()));
        EXPECT_EQ(copy.target,
                  r.isBatch() && !r.remotePath.ends_with('/') ? r.remotePath + "/" : r.remotePath);
    } else {
        EXPECT_EQ(copy.direction, vosk::Direction::download);
        EXPECT_EQ(copy.sources, r.remotePaths());
        EXPECT_EQ(copy.target, local);
    }
}

TEST(VoskCommandLineRoundTrip, TransfersReadBackAsWritten)
{
    const auto allSwitches =
        withOptions(server("fileserver", "ana", "/keys/id.qkf"), [](ConnectionOptions &c) {
            c.hostKeyPinsText = pin(4) + "\n" + pin(5);
            c.addressFamily = kit::AddressFamily::ipv4;
            c.agentAuthentication = kit::AgentAuthentication::enabled;
            c.userCertificatePath = "/keys/id-cert.pub";
        });
    const auto otherSwitches = withOptions(server("2001:db8::7", ""), [](ConnectionOptions &c) {
        c.addressFamily = kit::AddressFamily::ipv6;
        c.agentAuthentication = kit::AgentAuthentication::disabled;
    });
    const Case cases[] = {
        {FileTransferRequest(server(), D::upload, "/home/ana/a.txt", "/srv/in/a.txt")},
        // -r and -p apart, so neither is read as the other.
        {FileTransferRequest(allSwitches, D::upload, "/home/ana/dir", "/srv/in", {"/home/ana/b.txt"}, true)},
        {FileTransferRequest(otherSwitches, D::upload, "/home/ana/a*?[1]\\.txt", "/srv/in/a*?[1]\\.txt")},
        // Wildcard bytes in download sources are escaped on the way and literal on arrival.
        {FileTransferRequest(server(), D::download, "/home/ana/in", "/srv/out/report[1]*?\\.txt"),
         "/stage/p"},
        {FileTransferRequest(otherSwitches, D::download, "/home/ana/in", "/srv/a", {}, false, true,
                             {"/srv/b?"}),
         "/stage/p"},
        {FileTransferRequest(allSwitches, D::download, "/home/ana/out.txt", "/srv/out.txt")},
        {FileTransferRequest(server(), D::download, "/home/ana/big.iso", "/srv/big.iso", {}, false, false, {},
                             std::nullopt, true),
         "/stage/big.iso", ResumeFile{"/stage/resume", false}},
        {FileTransferRequest(server(), D::upload, "/home/ana/big.iso", "/srv/big.iso", {}, false, false, {},
                             std::nullopt, true),
         std::nullopt, ResumeFile{"/tmp/kestrune-transfer-1/resume", true}},
    };
    std::vector<std::vector<std::string>> lines;
    for (const Case &c : cases) {
        expectRead(c);
        lines.push_back(c.request.arguments(c.localPath, c.resumeFile));
    }
    EXPECT_EQ(roundtrip::switchesNotGiven(lines, helper::Grammar::copy), std::set<std::string>{});
}

} // namespace
