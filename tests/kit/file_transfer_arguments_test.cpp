/*
 * The copy helper's argument list row by row: the four reference lists verbatim, the switches
 * it shares with the connection helper, the host operand, literal download sources, the
 * validated profile as its source, and the failures that give no list.
 */
#include "kit/transfer/file_transfer_request.h"

#include "kit_test_support.h"
#include "../shared/profile_options_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::pin;
using kit_test::profileErrorOf;
using kit_test::withOptions;
using Args = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

using D = TransferDirection;

ConnectionProfile server(std::string host = "fileserver", std::string user = "ana", std::string key = "")
{
    return ConnectionProfile("files", ConnectionKind::ssh, std::move(host), 2222, std::move(user),
                             std::move(key), 9600);
}

template <typename Change>
FileTransferRequest with(FileTransferRequest r, Change change)
{
    change(r);
    return r;
}

const Args head{"-sftp", "-P", "2222"};

Args plus(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(FileTransferArguments, ReferenceLists)
{
    struct Case {
        FileTransferRequest request;
        std::optional<std::string> localPath;
        Args arguments;
    };
    const Case cases[] = {
        {FileTransferRequest(server(), D::upload, "/Users/ana/a.txt", "/srv/in/a.txt"),
         std::nullopt,
         {"-sftp", "-P", "2222", "-l", "ana", "/Users/ana/a.txt", "fileserver:/srv/in/a.txt"}},
        {FileTransferRequest(server(), D::upload, "/Users/ana/dir", "/srv/in", {"/Users/ana/b.txt"}, true),
         std::nullopt,
         {"-sftp", "-P", "2222", "-r", "-l", "ana", "/Users/ana/dir", "/Users/ana/b.txt",
          "fileserver:/srv/in/"}},
        {FileTransferRequest(server(), D::download, "/Users/ana/report[1].txt", "/srv/out/report[1].txt"),
         "P",
         {"-sftp", "-P", "2222", "-l", "ana", "fileserver:/srv/out/report\\[1\\].txt", "P"}},
        {FileTransferRequest(server(), D::download, "/Users/ana/in", "/srv/a", {}, false, true, {"/srv/b"}),
         "P",
         {"-sftp", "-P", "2222", "-p", "-l", "ana", "fileserver:/srv/a", "fileserver:/srv/b", "P"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.request.arguments(c.localPath), c.arguments);
}

TEST(FileTransferArguments, SwitchesOperandsAndLiteralSources)
{
    const auto upload = FileTransferRequest(server(), D::upload, "/home/ana/a*?\\b", "/srv/in/a*?\\b");
    const auto download = FileTransferRequest(server(), D::download, "/home/ana/a*?\\b", "/srv/out/a*?\\b");
    struct Case {
        const char *what;
        FileTransferRequest request;
        std::optional<std::string> localPath;
        Args arguments;
    };
    const Case cases[] = {
        {"upload destination and local path as they are", upload, std::nullopt,
         plus(head, {"-l", "ana", "/home/ana/a*?\\b", "fileserver:/srv/in/a*?\\b"})},
        {"download source made literal", download, std::nullopt,
         plus(head, {"-l", "ana", "fileserver:/srv/out/a\\*\\?\\\\b", "/home/ana/a*?\\b"})},
        {"a staging path stands in for a single upload's source", upload, "/stage/x",
         plus(head, {"-l", "ana", "/stage/x", "fileserver:/srv/in/a*?\\b"})},
        {"IPv6 address bracketed", with(download, [](auto &r) { r.profile.host = "::1"; }), "/s",
         plus(head, {"-l", "ana", "[::1]:/srv/out/a\\*\\?\\\\b", "/s"})},
        {"bracketed address kept", with(download, [](auto &r) { r.profile.host = "[::1]"; }), "/s",
         plus(head, {"-l", "ana", "[::1]:/srv/out/a\\*\\?\\\\b", "/s"})},
        {"host and user from the validated copy",
         with(upload, [](auto &r) { r.profile = server(" web\t", "\u00a0ana "); }), std::nullopt,
         plus(head, {"-l", "ana", "/home/ana/a*?\\b", "web:/srv/in/a*?\\b"})},
        {"no user, no -l", with(upload, [](auto &r) { r.profile.username = ""; }), std::nullopt,
         plus(head, {"/home/ana/a*?\\b", "fileserver:/srv/in/a*?\\b"})},
        {"every switch in its place",
         with(FileTransferRequest(server("fileserver", "ana", "/k/id.qkf"), D::download, "/home/ana/dir",
                                  "/srv/dir/", {}, true, true),
              [](auto &r) {
                  r.profile = withOptions(r.profile, [](auto &c) {
                      c.hostKeyPinsText = pin(1) + "\n" + pin(2);
                      c.addressFamily = AddressFamily::ipv6;
                      c.agentAuthentication = AgentAuthentication::disabled;
                      c.userCertificatePath = "/k/id-cert.pub";
                  });
              }),
         "/stage/download",
         plus(head, {"-r", "-p", "-hostkey", pin(1), "-hostkey", pin(2), "-6", "-noagent", "-l", "ana", "-i",
                     "/k/id.qkf", "-cert", "/k/id-cert.pub", "fileserver:/srv/dir/", "/stage/download"})},
        {"-4 and -agent",
         with(upload,
              [](auto &r) {
                  r.profile = withOptions(r.profile, [](auto &c) {
                      c.addressFamily = AddressFamily::ipv4;
                      c.agentAuthentication = AgentAuthentication::enabled;
                  });
              }),
         std::nullopt,
         plus(head, {"-4", "-agent", "-l", "ana", "/home/ana/a*?\\b", "fileserver:/srv/in/a*?\\b"})},
        {"multi-file upload destination keeps one slash",
         FileTransferRequest(server(), D::upload, "/home/ana/a", "/srv/in/", {"/home/ana/b"}), std::nullopt,
         plus(head, {"-l", "ana", "/home/ana/a", "/home/ana/b", "fileserver:/srv/in/"})},
        {"mixed batch download, every source literal",
         FileTransferRequest(server(), D::download, "/home/ana/in", "/srv/[a]", {}, true, false, {"/srv/b?"}),
         "/s", plus(head, {"-r", "-l", "ana", "fileserver:/srv/\\[a\\]", "fileserver:/srv/b\\?", "/s"})},
        {"batch download into its local folder without a staging path",
         FileTransferRequest(server(), D::download, "/home/ana/in", "/srv/a", {}, false, false, {"/srv/b"}),
         std::nullopt, plus(head, {"-l", "ana", "fileserver:/srv/a", "fileserver:/srv/b", "/home/ana/in"})},
        {"existing-folder download with its staging path",
         FileTransferRequest(server(), D::download, "/home/ana", "/srv/data", {}, false, false, {},
                             DownloadConflictPolicy::skip),
         "/home/ana/.stage/download",
         plus(head, {"-l", "ana", "fileserver:/srv/data", "/home/ana/.stage/download"})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.request.arguments(c.localPath), c.arguments) << c.what;
}

TEST(FileTransferArguments, TheRequestKeepsItsOwnProfile)
{
    const auto request = FileTransferRequest(server(" web "), D::upload, "/a", "/b");
    EXPECT_EQ(request.arguments(std::nullopt).back(), "web:/b");
    EXPECT_EQ(request.profile.host, " web ");
}

TEST(FileTransferArguments, FailuresGiveNoList)
{
    const std::pair<FileTransferRequest, std::string> withoutStage[] = {
        {FileTransferRequest(server(), D::download, "/home/ana", "/srv/data", {}, false, false, {},
                             DownloadConflictPolicy::replace),
         "Existing-folder downloads require a private staging path."},
        {FileTransferRequest(server(), D::upload, "/a", "/srv/a", {}, false, false, {},
                             DownloadConflictPolicy::replace),
         "Choose an existing local folder only for downloads."},
        {with(FileTransferRequest(server(), D::upload, "/a", "/srv/a"),
              [](auto &r) {
                  r.profile = withOptions(r.profile, [](auto &c) { c.hostKeyPinsText = "SHA256:short"; });
              }),
         "Enter SHA256: followed by the 43-character unpadded host-key fingerprint, one per line. Obtain it "
         "through a trusted channel."},
    };
    for (const auto &[request, sentence] : withoutStage)
        EXPECT_EQ(profileErrorOf([&] { request.arguments(std::nullopt); }), sentence);

    const auto batchUpload = FileTransferRequest(server(), D::upload, "/a", "/srv/in", {"/b"});
    EXPECT_EQ(profileErrorOf([&] { batchUpload.arguments("/stage"); }),
              "Batch uploads cannot substitute a single local path.");
    auto telnet = FileTransferRequest(server(), D::download, "/a", "/srv/a");
    telnet.profile.kind = ConnectionKind::telnet;
    EXPECT_EQ(profileErrorOf([&] { telnet.arguments("/stage"); }),
              "Choose an SSH destination in Configuration, then Use Configuration.");
}
