/*
 * The File Transfer form's rules without widgets: the contents choice read from the flags and
 * written back, "Save to" and the conflict policy, the reset on a change of direction, and the
 * labels, summaries, remote sections and help sentences of each kind of transfer.
 */
#include "file_transfer_test_support.h"

#include "app/filetransfer/file_transfer_form.h"

#include <gtest/gtest.h>

namespace {

using app::TransferContents;
using kit::DownloadConflictPolicy;
using kit::TransferDirection;
namespace fs = std::filesystem;

class TransferFormTest : public testing::Test {
protected:
    // A download or upload with a local side chosen, a policy and a remote path set.
    app::FileTransferModel &filledIn(TransferDirection direction)
    {
        model->setDirection(direction);
        model->setLocalFile(fs::path("/home/ana/a.txt"));
        model->setAdditionalLocalFiles({"/home/ana/b.txt"});
        model->setDownloadConflictPolicy(DownloadConflictPolicy::replace);
        model->setRemotePath("/srv/in");
        return *model;
    }

    app_test::TransferHost host;
    std::unique_ptr<app::FileTransferModel> model = host.makeModel();
};

TEST_F(TransferFormTest, ChoosingContentsWritesOneConsistentSetOfFlags)
{
    struct Case {
        TransferDirection direction;
        TransferContents choice;
        bool mixedUpload, recursive, batchDownload;
    };
    const Case cases[] = {
        {TransferDirection::upload, TransferContents::mixed, true, true, false},
        {TransferDirection::download, TransferContents::mixed, false, true, true},
        {TransferDirection::upload, TransferContents::files, false, false, false},
        {TransferDirection::download, TransferContents::files, false, false, false},
        {TransferDirection::download, TransferContents::remoteFiles, false, false, true},
        {TransferDirection::upload, TransferContents::folder, false, true, false},
        {TransferDirection::download, TransferContents::folder, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(app::contentsTitle(c.choice, c.direction));
        app::FileTransferModel &m = filledIn(c.direction);
        // Start from every flag on, so each one written is seen.
        m.setMixedUpload(true);
        m.setRecursive(true);
        m.setBatchDownload(true);
        app::chooseContents(m, c.choice);
        EXPECT_EQ(m.mixedUpload(), c.mixedUpload);
        EXPECT_EQ(m.recursive(), c.recursive);
        EXPECT_EQ(m.batchDownload(), c.batchDownload);
        EXPECT_EQ(m.localFile(), std::nullopt);
        EXPECT_TRUE(m.additionalLocalFiles().empty());
        EXPECT_EQ(m.downloadConflictPolicy(), DownloadConflictPolicy::replace);
        EXPECT_EQ(m.remotePath(), "/srv/in");
        EXPECT_EQ(app::contents(m), c.choice) << "the choice reads back";
    }
}

TEST_F(TransferFormTest, ContentsOptionsAndTheirTitlesPerDirection)
{
    const auto titles = [](TransferDirection direction) {
        std::vector<std::string> out;
        for (TransferContents c : app::contentsOptions(direction))
            out.push_back(app::contentsTitle(c, direction));
        return out;
    };
    EXPECT_EQ(titles(TransferDirection::upload),
              (std::vector<std::string>{"Files (up to 32)", "One folder recursively",
                                        "Files and folders (2\u201332)"}));
    EXPECT_EQ(titles(TransferDirection::download),
              (std::vector<std::string>{"One file", "Several files (2\u201332)", "One folder recursively",
                                        "Files and folders (2\u201332)"}));
    // Flags an upload leaves behind read as the upload's own contents.
    model->setBatchDownload(true);
    EXPECT_EQ(app::contents(*model), TransferContents::files);
    model->setRecursive(true);
    EXPECT_EQ(app::contents(*model), TransferContents::folder);
}

TEST_F(TransferFormTest, SaveToAndTheConflictPolicy)
{
    app::FileTransferModel &m = filledIn(TransferDirection::download);
    m.setDownloadConflictPolicy(std::nullopt);
    EXPECT_FALSE(app::savesIntoExistingFolder(m));
    EXPECT_EQ(app::newDestinationTitle(m), "File");
    EXPECT_EQ(app::conflictPolicy(m), DownloadConflictPolicy::skip);
    m.setBatchDownload(true);
    EXPECT_EQ(app::newDestinationTitle(m), "New folder");

    app::chooseSaveTo(m, true);
    EXPECT_EQ(m.localFile(), std::nullopt);
    EXPECT_EQ(m.downloadConflictPolicy(), DownloadConflictPolicy::skip);
    EXPECT_TRUE(app::savesIntoExistingFolder(m));
    EXPECT_EQ(m.additionalLocalFiles().size(), 1u) << "only the local file is cleared";
    m.setDownloadConflictPolicy(DownloadConflictPolicy::replace);
    EXPECT_EQ(app::conflictPolicy(m), DownloadConflictPolicy::replace);

    m.setLocalFile(fs::path("/home/ana/in"));
    app::chooseSaveTo(m, false);
    EXPECT_EQ(m.localFile(), std::nullopt);
    EXPECT_EQ(m.downloadConflictPolicy(), std::nullopt);
}

TEST_F(TransferFormTest, ANewDirectionResetsTheLocalSideAndTheFlagsButNotTheRemotePath)
{
    app::FileTransferModel &m = filledIn(TransferDirection::download);
    app::chooseContents(m, TransferContents::mixed);
    m.setLocalFile(fs::path("/home/ana/new"));
    m.setPreserveFileTimes(true);
    m.setKeepPartial(true);
    app::chooseDirection(m, TransferDirection::upload);
    EXPECT_EQ(m.direction(), TransferDirection::upload);
    EXPECT_EQ(m.localFile(), std::nullopt);
    EXPECT_TRUE(m.additionalLocalFiles().empty());
    EXPECT_FALSE(m.recursive() || m.batchDownload() || m.mixedUpload());
    EXPECT_EQ(m.downloadConflictPolicy(), std::nullopt);
    EXPECT_EQ(m.remotePath(), "/srv/in");
    EXPECT_TRUE(m.preserveFileTimes() && m.keepPartial()) << "the switches stay";
    app::chooseDirection(m, TransferDirection::download);
    EXPECT_EQ(app::contents(m), TransferContents::files);

    // Choosing the direction it already has is no change.
    m.setLocalFile(fs::path("/home/ana/kept"));
    app::chooseDirection(m, TransferDirection::download);
    EXPECT_EQ(m.localFile(), fs::path("/home/ana/kept"));
}

TEST_F(TransferFormTest, TheDestinationLine)
{
    EXPECT_EQ(app::destination(*model), "files.example:22");
    host.draft.host = "";
    model->useConfiguration();
    EXPECT_EQ(app::destination(*model), "No destination configured");
    host.draft.host = "::1";
    host.draft.port = 2222;
    model->useConfiguration();
    EXPECT_EQ(app::destination(*model), "[::1]:2222");
}

TEST_F(TransferFormTest, TheLocalLabelSummaryAndTooltip)
{
    struct Case {
        TransferDirection direction;
        std::function<void(app::FileTransferModel &)> set;
        std::string label, summary;
    };
    const Case cases[] = {
        {TransferDirection::upload, [](auto &m) { m.setMixedUpload(true); },
         "Local files and folders (2\u201332)", "No file selected"},
        {TransferDirection::upload, [](auto &m) { m.setRecursive(true); }, "Local source folder",
         "No file selected"},
        {TransferDirection::upload, [](auto &) {}, "Local source files (up to 32)", "No file selected"},
        {TransferDirection::download,
         [](auto &m) {
             m.setRecursive(true);
             m.setDownloadConflictPolicy(DownloadConflictPolicy::skip);
         },
         "Local destination folder", "No folder selected"},
        {TransferDirection::download, [](auto &m) { m.setRecursive(true); }, "New local destination folder",
         "No file selected"},
        {TransferDirection::download, [](auto &m) { m.setBatchDownload(true); },
         "New local destination folder", "No file selected"},
        {TransferDirection::download, [](auto &) {}, "Local destination file", "No file selected"},
    };
    for (const Case &c : cases) {
        app::FileTransferModel m(app::FileTransferModel::Host{
            .draft = [] { return app_test::transferProfile(); }, .startTransfer = {}});
        m.setDirection(c.direction);
        c.set(m);
        EXPECT_EQ(app::localLabel(m), c.label);
        EXPECT_EQ(app::localSummary(m), c.summary) << c.label;
        EXPECT_EQ(app::localTooltip(m), "");
    }

    model->setLocalFile(fs::path("/home/ana/a.txt"));
    EXPECT_EQ(app::localSummary(*model), "/home/ana/a.txt");
    EXPECT_EQ(app::localTooltip(*model), "/home/ana/a.txt");
    model->setAdditionalLocalFiles({"/home/ana/b.txt", "/srv/c.txt"});
    EXPECT_EQ(app::localSummary(*model), "3 selected files");
    EXPECT_EQ(app::localTooltip(*model), "/home/ana/a.txt\n/home/ana/b.txt\n/srv/c.txt");
    model->setMixedUpload(true);
    EXPECT_EQ(app::localSummary(*model), "3 selected items");
}

TEST_F(TransferFormTest, TheRemoteSectionOfEachKind)
{
    struct Case {
        TransferDirection direction;
        std::function<void(app::FileTransferModel &)> set;
        app::RemoteSection section;
    };
    const std::string fileField = "/absolute/path/to/file";
    const std::string folderField = "/absolute/path/to/directory";
    const Case cases[] = {
        {TransferDirection::upload,
         [](auto &) {},
         {false, "Remote file path", fileField, "Remote file path", ""}},
        {TransferDirection::upload,
         [](auto &m) { m.setRecursive(true); },
         {false, "Remote folder path", folderField, "Remote directory path", ""}},
        {TransferDirection::upload,
         [](auto &m) { m.setAdditionalLocalFiles({"/b"}); },
         {false, "Existing remote directory", folderField, "Remote directory path", ""}},
        {TransferDirection::upload,
         [](auto &m) { app::chooseContents(m, TransferContents::mixed); },
         {false, "Existing remote directory", folderField, "Remote directory path", ""}},
        {TransferDirection::upload,
         [](auto &m) { m.setBatchDownload(true); },
         {false, "Remote file path", fileField, "Remote file path", ""}},
        {TransferDirection::download,
         [](auto &m) { m.setBatchDownload(true); },
         {true, "Remote files \u2014 one absolute path per line", "", "Remote file paths, one per line",
          "Use 2\u201332 regular files with distinct names."}},
        {TransferDirection::download,
         [](auto &m) { app::chooseContents(m, TransferContents::mixed); },
         {true, "Remote files and folders \u2014 one absolute path per line", "",
          "Remote file and folder paths, one per line",
          "Use 2\u201332 regular files or folders with distinct names. Hidden content is included."}},
    };
    for (const Case &c : cases) {
        app::FileTransferModel m(app::FileTransferModel::Host{
            .draft = [] { return app_test::transferProfile(); }, .startTransfer = {}});
        m.setDirection(c.direction);
        c.set(m);
        const app::RemoteSection s = app::remoteSection(m);
        SCOPED_TRACE(c.section.label);
        EXPECT_EQ(s.batchEditor, c.section.batchEditor);
        EXPECT_EQ(s.label, c.section.label);
        EXPECT_EQ(s.placeholder, c.section.placeholder);
        EXPECT_EQ(s.accessibleName, c.section.accessibleName);
        EXPECT_EQ(s.hint, c.section.hint);
    }
}

TEST_F(TransferFormTest, TheHelpSentencesFirstMatchWins)
{
    struct Case {
        TransferDirection direction;
        std::function<void(app::FileTransferModel &)> set;
        std::string destinationHelp, pathHelp;
    };
    const std::string upload = "Uploads replace remote files and merge folders. Failure or "
                               "cancellation may leave partial remote contents.";
    const std::string replaced = "After the download succeeds, matching folders merge and matching "
                                 "files are replaced. Other files stay in place.";
    const std::string skipped =
        "After the download succeeds, matching folders merge and matching files are skipped.";
    const std::string newFolder = "The new folder appears after the whole download succeeds.";
    const std::string oneFile = "The chosen file is replaced only after the download succeeds.";
    const Case cases[] = {
        {TransferDirection::upload, [](auto &m) { app::chooseContents(m, TransferContents::mixed); }, upload,
         "Copies each selected file and folder by name into one existing remote directory. Folders "
         "include hidden files. Use at most 4096 total entries and 64 levels; links and special "
         "files are refused. Paths are literal; no wildcard expansion or SCP fallback is used."},
        {TransferDirection::download, [](auto &m) { app::chooseContents(m, TransferContents::mixed); },
         newFolder,
         "Files and folders share one SFTP connection and a 4096-entry/64-level budget. Only "
         "regular files and folders are supported."},
        {TransferDirection::download,
         [](auto &m) {
             m.setRecursive(true);
             m.setDownloadConflictPolicy(DownloadConflictPolicy::replace);
         },
         replaced,
         "Folder downloads include hidden files, with a 4096-entry/64-level limit. Only regular "
         "files and folders are supported. Paths are literal; no wildcard expansion or SCP fallback "
         "is used."},
        {TransferDirection::upload, [](auto &m) { m.setRecursive(true); }, upload,
         "Existing remote directories receive the folder by name; otherwise the path becomes the "
         "new folder. Links and special files are refused; use at most 4096 entries and 64 levels. "
         "Paths are literal; no wildcard expansion is used."},
        {TransferDirection::download,
         [](auto &m) {
             m.setBatchDownload(true);
             m.setDownloadConflictPolicy(DownloadConflictPolicy::skip);
         },
         skipped,
         "All selected files download over one SFTP connection. Paths are literal, including * ? "
         "[ ] characters."},
        {TransferDirection::download, [](auto &) {}, oneFile,
         "Paths are literal, including * ? [ ] characters. No wildcard expansion or SCP fallback is "
         "used."},
        {TransferDirection::upload, [](auto &m) { m.setKeepPartial(true); }, upload,
         "Resume requires an absolute remote file path with read and write access."},
        {TransferDirection::upload,
         [](auto &m) {
             m.setKeepPartial(true); // hidden with several files: it no longer counts
             m.setAdditionalLocalFiles({"/b"});
         },
         upload,
         "Multiple uploads use an existing remote directory. Paths are literal, including * ? [ ] "
         "characters; no wildcard expansion or SCP fallback is used."},
        {TransferDirection::upload, [](auto &) {}, upload,
         "Enter an absolute remote file path or existing directory. Paths are literal, including * "
         "? [ ] characters; no wildcard expansion or SCP fallback is used."},
        {TransferDirection::download, [](auto &m) { m.setRecursive(true); }, newFolder,
         "Folder downloads include hidden files, with a 4096-entry/64-level limit. Only regular "
         "files and folders are supported. Paths are literal; no wildcard expansion or SCP fallback "
         "is used."},
    };
    for (const Case &c : cases) {
        app::FileTransferModel m(app::FileTransferModel::Host{
            .draft = [] { return app_test::transferProfile(); }, .startTransfer = {}});
        m.setDirection(c.direction);
        c.set(m);
        EXPECT_EQ(app::destinationHelp(m), c.destinationHelp) << c.pathHelp;
        EXPECT_EQ(app::pathHelp(m), c.pathHelp);
    }
}

TEST_F(TransferFormTest, TheNoteAdvisesRestartOnlyWhileAPartialFileIsKept)
{
    const std::string retry = "Progress and diagnostics remain in the transfer terminal. Session "
                              "\u2192 Disconnect cancels; Restart Session retries its original request.";
    EXPECT_EQ(app::transferNote(*model), retry);
    model->setKeepPartial(true);
    EXPECT_EQ(app::transferNote(*model),
              "Keep the transfer terminal open and choose Session \u2192 Restart Session to resume "
              "after an interruption.");
    model->setRecursive(true);
    EXPECT_FALSE(model->canKeepPartial());
    EXPECT_EQ(app::transferNote(*model), retry);
}

} // namespace
