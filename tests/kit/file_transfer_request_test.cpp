/*
 * The transfer request's checks: a table of requests with the first sentence each one fails
 * with, in check order; the derived properties; the name of an existing-folder download; and
 * the two choices' texts in the order the window offers them.
 */
#include "kit/transfer/file_transfer_request.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;
using kit_test::profileErrorOf;
namespace fs = std::filesystem;

namespace {

using D = TransferDirection;

const std::string ok = "(no error)";
const std::string profileSentence = "Choose a port from 1 to 65535.";
const std::string notSSH = "Choose an SSH destination in Configuration, then Use Configuration.";
const std::string policyOnUpload = "Choose an existing local folder only for downloads.";
const std::string resume = "Resume requires one file and an explicit remote file path.";
const std::string tooManyLocal = "Select at most 32 upload files. Downloads choose one local destination.";
const std::string tooManyRemote =
    "Select at most 32 remote download files. Uploads use one remote destination.";
const std::string sameLocalNames = "Upload files must have distinct destination names.";
const std::string badLocal = "Choose an absolute local file path without control characters.";
const std::string badRemote = "Enter an absolute remote path without control characters.";
const std::string unnamed = "Choose a named remote file or folder for an existing-folder download.";
const std::string sameRemoteNames =
    "Remote files must have distinct destination names, without dot-only names.";

ConnectionProfile server(ConnectionKind kind = ConnectionKind::ssh)
{
    return ConnectionProfile("files", kind, "fileserver", 2222, "ana", "", 9600);
}

FileTransferRequest upload(fs::path local = "/home/ana/a.txt", std::string remote = "/srv/in/a.txt")
{
    return FileTransferRequest(server(), D::upload, std::move(local), std::move(remote));
}

FileTransferRequest download(std::string remote = "/srv/out/a.txt", fs::path local = "/home/ana/a.txt")
{
    return FileTransferRequest(server(), D::download, std::move(local), std::move(remote));
}

std::vector<fs::path> localFilesNamed(int count)
{
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i)
        files.push_back("/home/ana/f" + std::to_string(i));
    return files;
}

std::vector<std::string> remotePathsNamed(int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back("/srv/f" + std::to_string(i));
    return paths;
}

template <typename Change>
FileTransferRequest with(FileTransferRequest r, Change change)
{
    change(r);
    return r;
}

} // namespace

TEST(FileTransferRequest, FirstFailingCheckInOrder)
{
    struct Case {
        const char *what;
        FileTransferRequest request;
        std::string sentence;
    };
    const Case cases[] = {
        {"plain upload", upload(), ok},
        {"plain download", download(), ok},
        {"profile's own check first",
         with(upload(),
              [](auto &r) {
                  r.profile.kind = ConnectionKind::telnet;
                  r.profile.port = 0;
              }),
         profileSentence},
        {"Telnet", with(upload(), [](auto &r) { r.profile.kind = ConnectionKind::telnet; }), notSSH},
        {"Serial",
         with(download(),
              [](auto &r) {
                  r.profile = ConnectionProfile("s", ConnectionKind::serial, "/dev/ttyS0", 0, "", "", 9600);
              }),
         notSSH},
        {"policy on an upload, before the counts",
         with(upload(),
              [](auto &r) {
                  r.downloadConflictPolicy = DownloadConflictPolicy::skip;
                  r.additionalLocalFiles = localFilesNamed(40);
              }),
         policyOnUpload},
        {"policy on a download",
         with(download("/srv/out/a.txt", "/home/ana"),
              [](auto &r) { r.downloadConflictPolicy = DownloadConflictPolicy::replace; }),
         ok},
        {"keep partial, one file", with(download(), [](auto &r) { r.keepPartial = true; }), ok},
        {"keep partial, recursive",
         with(download("/srv/out/dir", "/home/ana/dir"),
              [](auto &r) {
                  r.keepPartial = true;
                  r.recursive = true;
              }),
         resume},
        {"keep partial, another file",
         with(upload(),
              [](auto &r) {
                  r.keepPartial = true;
                  r.additionalLocalFiles = {"/home/ana/b.txt"};
              }),
         resume},
        {"keep partial, another path",
         with(download(),
              [](auto &r) {
                  r.keepPartial = true;
                  r.additionalRemotePaths = {"/srv/out/b.txt"};
              }),
         resume},
        {"keep partial, folder path",
         with(upload(),
              [](auto &r) {
                  r.keepPartial = true;
                  r.remotePath = "/srv/in/";
              }),
         resume},
        {"32 upload files",
         with(upload("/home/ana/f32"), [](auto &r) { r.additionalLocalFiles = localFilesNamed(31); }), ok},
        {"33 upload files",
         with(upload("/home/ana/f32"), [](auto &r) { r.additionalLocalFiles = localFilesNamed(32); }),
         tooManyLocal},
        {"download with two local files",
         with(download(), [](auto &r) { r.additionalLocalFiles = {"/home/ana/b.txt"}; }), tooManyLocal},
        {"32 remote paths",
         with(download("/srv/f32", "/home/ana/in"),
              [](auto &r) { r.additionalRemotePaths = remotePathsNamed(31); }),
         ok},
        {"33 remote paths",
         with(download("/srv/f32", "/home/ana/in"),
              [](auto &r) { r.additionalRemotePaths = remotePathsNamed(32); }),
         tooManyRemote},
        {"upload with two remote paths",
         with(upload(), [](auto &r) { r.additionalRemotePaths = {"/srv/in/b.txt"}; }), tooManyRemote},
        {"same upload names",
         with(upload("/home/ana/x/a.txt"), [](auto &r) { r.additionalLocalFiles = {"/home/ana/y/a.txt"}; }),
         sameLocalNames},
        {"precomposed and decomposed upload names",
         with(upload("/home/ana/x/\u00e9"),
              [](auto &r) { r.additionalLocalFiles = {"/home/ana/y/e\u0301"}; }),
         sameLocalNames},
        {"names differing in case",
         with(upload("/home/ana/x/a.txt"), [](auto &r) { r.additionalLocalFiles = {"/home/ana/y/A.txt"}; }),
         ok},
        {"relative local path", upload("a.txt"), badLocal},
        {"empty local path", upload(""), badLocal},
        {"line feed in a local path", upload("/home/ana/a\n.txt"), badLocal},
        {"zero-width joiner in a local path", download("/srv/a", "/home/ana/a\u200d"), badLocal},
        {"relative remote path", upload("/home/ana/a.txt", "srv/a"), badRemote},
        {"tab in a remote path", download("/srv/a\tb"), badRemote},
        {"line feed in a remote path", download("/srv/a\nb"), badRemote},
        {"zero-width joiner in a remote path", upload("/home/ana/a.txt", "/srv/a\u200db"), badRemote},
        {"4096-byte remote path", download("/" + std::string(4095, 'r')), ok},
        {"4097-byte remote path", download("/" + std::string(4096, 'r')), badRemote},
        {"4097 bytes counted in UTF-8", download("/" + std::string(4092, 'r') + "\u00e9\u00e9"), badRemote},
        {"single upload to a folder path", upload("/home/ana/a.txt", "/srv/in/"), badRemote},
        {"single download of a folder path", download("/srv/in/"), badRemote},
        {"recursive single transfer of a folder path",
         with(download("/srv/in/", "/home/ana/in"), [](auto &r) { r.recursive = true; }), ok},
        {"multi-file upload to a folder path",
         with(upload("/home/ana/a.txt", "/srv/in/"),
              [](auto &r) { r.additionalLocalFiles = {"/home/ana/b.txt"}; }),
         ok},
        {"recursive batch download of a folder path",
         with(download("/srv/a/", "/home/ana/in"),
              [](auto &r) {
                  r.recursive = true;
                  r.additionalRemotePaths = {"/srv/b"};
              }),
         badRemote},
        {"existing-folder download of /",
         with(download("/", "/home/ana"),
              [](auto &r) {
                  r.recursive = true;
                  r.downloadConflictPolicy = DownloadConflictPolicy::skip;
              }),
         unnamed},
        {"existing-folder download of /srv/.",
         with(download("/srv/.", "/home/ana"),
              [](auto &r) { r.downloadConflictPolicy = DownloadConflictPolicy::skip; }),
         unnamed},
        {"existing-folder download of /srv/data/",
         with(download("/srv/data/", "/home/ana"),
              [](auto &r) {
                  r.recursive = true;
                  r.downloadConflictPolicy = DownloadConflictPolicy::replace;
              }),
         ok},
        {"batch download with one name twice",
         with(download("/x/a", "/home/ana/in"), [](auto &r) { r.additionalRemotePaths = {"/y/a"}; }),
         sameRemoteNames},
        {"batch download with equivalent names",
         with(download("/x/\u00e9", "/home/ana/in"),
              [](auto &r) { r.additionalRemotePaths = {"/y/e\u0301"}; }),
         sameRemoteNames},
        {"batch download with a dot-only name",
         with(download("/x/a", "/home/ana/in"), [](auto &r) { r.additionalRemotePaths = {"/x/..."}; }),
         sameRemoteNames},
        {"batch download with dots in a name",
         with(download("/x/a", "/home/ana/in"), [](auto &r) { r.additionalRemotePaths = {"/x/..b"}; }), ok},
    };
    for (const Case &c : cases)
        EXPECT_EQ(profileErrorOf([&] { c.request.validate(); }), c.sentence) << c.what;
}

TEST(FileTransferRequest, DerivedProperties)
{
    const auto mixedUpload = with(upload("/home/ana/dir", "/srv/in"), [](auto &r) {
        r.recursive = true;
        r.additionalLocalFiles = {"/home/ana/b.txt"};
    });
    EXPECT_EQ(mixedUpload.localFiles(), (std::vector<fs::path>{"/home/ana/dir", "/home/ana/b.txt"}));
    EXPECT_EQ(mixedUpload.remotePaths(), std::vector<std::string>{"/srv/in"});
    EXPECT_TRUE(mixedUpload.isBatch());
    EXPECT_TRUE(mixedUpload.isMixedUpload());
    EXPECT_FALSE(mixedUpload.downloadsFolder());

    const auto batch =
        with(download("/srv/a", "/home/ana/in"), [](auto &r) { r.additionalRemotePaths = {"/srv/b"}; });
    EXPECT_TRUE(batch.isBatchDownload());
    EXPECT_FALSE(batch.isMixedDownload());
    EXPECT_TRUE(batch.downloadsFolder());
    EXPECT_FALSE(batch.isBatch());
    EXPECT_TRUE(with(batch, [](auto &r) { r.recursive = true; }).isMixedDownload());

    const auto folder = with(download("/srv/dir", "/home/ana/dir"), [](auto &r) { r.recursive = true; });
    EXPECT_TRUE(folder.downloadsFolder());
    EXPECT_FALSE(download().downloadsFolder());
    EXPECT_FALSE(with(upload(), [](auto &r) { r.recursive = true; }).isMixedUpload());
}

TEST(FileTransferRequest, EqualWhenEveryFieldIsEqual)
{
    const FileTransferRequest base = upload(); // profiles get a fresh id each
    EXPECT_EQ(base, with(base, [](auto &r) { r.localFile = "/home/ana/a.txt"; }));
    const std::function<void(FileTransferRequest &)> changes[] = {
        [](auto &r) { r.profile.host = "other"; },
        [](auto &r) { r.direction = D::download; },
        [](auto &r) { r.localFile = "/home/ana/b.txt"; },
        [](auto &r) { r.remotePath = "/srv/b"; },
        [](auto &r) { r.additionalLocalFiles = {"/b"}; },
        [](auto &r) { r.recursive = true; },
        [](auto &r) { r.preserveFileTimes = true; },
        [](auto &r) { r.additionalRemotePaths = {"/b"}; },
        [](auto &r) { r.downloadConflictPolicy = DownloadConflictPolicy::skip; },
        [](auto &r) { r.keepPartial = true; },
    };
    for (const auto &change : changes)
        EXPECT_NE(base, with(base, change));
}

TEST(FileTransferRequest, DownloadNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/srv/data", "data"}, {"/srv/data/", "data"}, {"//srv//data//", "data"},
        {"/srv/...", "..."},   {"/", unnamed},         {"///", unnamed},
        {"/srv/..", unnamed},  {"/srv/.", unnamed},    {"", unnamed},
    };
    for (const auto &[path, name] : cases) {
        std::string got;
        const std::string error = profileErrorOf([&] { got = FileTransferRequest::downloadName(path); });
        EXPECT_EQ(error == ok ? got : error, name) << path;
    }
}

TEST(FileTransferRequest, ChoicesInTheOrderTheWindowOffersThem)
{
    EXPECT_EQ(allCases<TransferDirection>(), (std::array{D::upload, D::download}));
    EXPECT_EQ(rawValue(D::upload), "Upload");
    EXPECT_EQ(rawValue(D::download), "Download");
    EXPECT_EQ(allCases<DownloadConflictPolicy>(),
              (std::array{DownloadConflictPolicy::skip, DownloadConflictPolicy::replace}));
    EXPECT_EQ(rawValue(DownloadConflictPolicy::skip), "Skip existing files");
    EXPECT_EQ(rawValue(DownloadConflictPolicy::replace), "Replace existing files");
}
