/*
 * The File Transfer model without widgets or a runner: the request it builds from the form
 * (the mixed-upload count, the batch split at every line break, the flags each direction
 * passes), what makes Start do nothing, Use Configuration's snapshot, and the dialog it asks
 * for the local side of each kind of transfer with what an answer stores.
 */
#include "file_transfer_test_support.h"

#include "../../kit/kit_test_support.h"

#include <gtest/gtest.h>

namespace {

using app::FileChooser;
using kit::DownloadConflictPolicy;
using kit::TransferDirection;
namespace fs = std::filesystem;

const std::string firstMessage = app::FileTransferModel::firstMessage;
const std::string mixedCount = "Choose 2\u201332 files or folders for a mixed upload.";
const std::string batchCount = "Enter 2\u201332 absolute remote paths, one per line.";

std::vector<fs::path> files(std::size_t count)
{
    std::vector<fs::path> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back("/home/ana/f" + std::to_string(i));
    return out;
}

std::string lines(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "/srv/p" + std::to_string(i) + "\n";
    return text;
}

class TransferModelTest : public testing::Test {
protected:
    void download(std::string remote)
    {
        model->setDirection(TransferDirection::download);
        model->setLocalFile(fs::path("/home/ana/in"));
        model->setBatchDownload(true);
        model->setRemotePath(std::move(remote));
    }

    app_test::TransferHost host;
    std::unique_ptr<app::FileTransferModel> model = host.makeModel();
};

TEST_F(TransferModelTest, StartsNothingWithoutALocalFile)
{
    EXPECT_EQ(model->message(), firstMessage);
    EXPECT_EQ(model->profile(), host.draft);
    model->setRemotePath("/srv/in/a.txt");
    model->start();
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(model->message(), firstMessage);
}

TEST_F(TransferModelTest, AMixedUploadNeedsTwoToThirtyTwoItems)
{
    model->setMixedUpload(true);
    model->setRemotePath("/srv/in");
    for (std::size_t items : {1u, 33u, 2u, 32u}) {
        host.started.clear();
        model->setMessage("");
        const std::vector<fs::path> chosen = files(items);
        model->setLocalFile(chosen.front());
        model->setAdditionalLocalFiles({chosen.begin() + 1, chosen.end()});
        model->start();
        const bool accepted = items == 2 || items == 32;
        EXPECT_EQ(host.started.size(), accepted ? 1u : 0u) << items;
        EXPECT_EQ(model->message(), accepted ? "" : mixedCount) << items;
        if (accepted) {
            EXPECT_TRUE(host.started[0].recursive) << "a mixed upload copies folders";
            EXPECT_EQ(host.started[0].localFiles(), chosen);
        }
    }
}

TEST_F(TransferModelTest, ABatchDownloadSplitsAtEveryLineBreakAndDropsEmptyLines)
{
    download("\n/srv/a\n\n\r\n\u2028/srv/b\u2029\u0085");
    model->start();
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].remotePaths(), (std::vector<std::string>{"/srv/a", "/srv/b"}));
    EXPECT_EQ(host.started[0].localFile, "/home/ana/in");

    // Nothing is trimmed: a leading space reaches the request, which refuses it as not absolute.
    host.started.clear();
    download("/srv/a\n /srv/b");
    model->start();
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].additionalRemotePaths, std::vector<std::string>{" /srv/b"});
    EXPECT_EQ(kit_test::profileErrorOf([&] { host.started[0].validate(); }),
              "Enter an absolute remote path without control characters.");

    for (const std::string &text : {lines(1), lines(33), std::string("\n\n/srv/a\n\n")}) {
        host.started.clear();
        model->setMessage("");
        download(text);
        model->start();
        EXPECT_TRUE(host.started.empty());
        EXPECT_EQ(model->message(), batchCount);
    }
    download(lines(32));
    model->start();
    EXPECT_EQ(host.started.size(), 1u);
}

TEST_F(TransferModelTest, WhatEachDirectionPassesToTheRequest)
{
    // An upload ignores the download switches: one remote path, no policy.
    model->setLocalFile(fs::path("/home/ana/a.txt"));
    model->setRemotePath("/srv/a\n/srv/b");
    model->setBatchDownload(true);
    model->setDownloadConflictPolicy(DownloadConflictPolicy::replace);
    model->setPreserveFileTimes(true);
    model->setKeepPartial(true);
    model->start();
    ASSERT_EQ(host.started.size(), 1u);
    kit::FileTransferRequest request = host.started.back();
    EXPECT_EQ(request.direction, TransferDirection::upload);
    EXPECT_EQ(request.remotePath, "/srv/a\n/srv/b");
    EXPECT_TRUE(request.additionalRemotePaths.empty());
    EXPECT_EQ(request.downloadConflictPolicy, std::nullopt);
    EXPECT_TRUE(request.preserveFileTimes);
    EXPECT_FALSE(request.keepPartial) << "a batch download's switch, though upload ignores it";

    model->setBatchDownload(false);
    model->start();
    EXPECT_TRUE(host.started.back().keepPartial);
    // Recursion hides the switch; its value stays but the request no longer carries it.
    model->setRecursive(true);
    EXPECT_FALSE(model->canKeepPartial());
    EXPECT_TRUE(model->keepPartial());
    model->start();
    request = host.started.back();
    EXPECT_TRUE(request.recursive);
    EXPECT_FALSE(request.keepPartial);

    // A download takes the policy, and additional local files that its check then refuses.
    model->setDirection(TransferDirection::download);
    model->setRecursive(false);
    model->setAdditionalLocalFiles({"/home/ana/b.txt"});
    model->setRemotePath("/srv/a");
    model->start();
    request = host.started.back();
    EXPECT_EQ(request.downloadConflictPolicy, DownloadConflictPolicy::replace);
    EXPECT_EQ(request.additionalLocalFiles, std::vector<fs::path>{"/home/ana/b.txt"});
    EXPECT_EQ(kit_test::profileErrorOf([&] { request.validate(); }),
              "Select at most 32 upload files. Downloads choose one local destination.");
}

TEST_F(TransferModelTest, UseConfigurationTakesAFreshSnapshot)
{
    host.draft.host = "other.example";
    EXPECT_EQ(model->profile().host, "files.example") << "a snapshot";
    model->useConfiguration();
    EXPECT_EQ(model->profile().host, "other.example");
    EXPECT_EQ(model->message(), "Connection settings copied from Configuration.");
}

TEST_F(TransferModelTest, TheLocalSideDialogOfEachKind)
{
    struct Case {
        TransferDirection direction;
        std::function<void(app::FileTransferModel &)> set;
        FileChooser::Purpose purpose;
        std::string title, proposedName;
    };
    using P = FileChooser::Purpose;
    const Case cases[] = {
        {TransferDirection::upload, [](auto &) {}, P::openSeveral, "Choose files to upload", ""},
        {TransferDirection::upload, [](auto &m) { m.setRecursive(true); }, P::openFolder,
         "Choose folder to upload", ""},
        {TransferDirection::upload,
         [](auto &m) {
             m.setRecursive(true);
             m.setMixedUpload(true);
         },
         P::openItems, "Choose 2\u201332 files or folders to upload", ""},
        {TransferDirection::download, [](auto &m) { m.setRemotePath("/srv/out/report.txt"); }, P::save,
         "Save downloaded file", "report.txt"},
        {TransferDirection::download,
         [](auto &m) {
             m.setRecursive(true);
             m.setRemotePath("/srv/data/");
         },
         P::save, "Save downloads under a new folder name", "data"},
        {TransferDirection::download, [](auto &m) { m.setRemotePath("/"); }, P::save, "Save downloaded file",
         "download"},
        {TransferDirection::download, [](auto &) {}, P::save, "Save downloaded file", "download"},
        {TransferDirection::download, [](auto &m) { m.setBatchDownload(true); }, P::save,
         "Save downloads under a new folder name", "downloaded-files"},
        {TransferDirection::download,
         [](auto &m) {
             m.setBatchDownload(true);
             m.setRecursive(true);
         },
         P::save, "Save downloads under a new folder name", "downloaded-items"},
        {TransferDirection::download,
         [](auto &m) { m.setDownloadConflictPolicy(DownloadConflictPolicy::skip); }, P::openFolder,
         "Choose an existing folder for downloads", ""},
    };
    for (const Case &c : cases) {
        auto m = host.makeModel();
        m->setDirection(c.direction);
        c.set(*m);
        std::optional<FileChooser> shown;
        m->showChooser = [&](const FileChooser &chooser, auto) { shown = chooser; };
        m->chooseLocalFile();
        ASSERT_TRUE(shown) << c.title;
        EXPECT_EQ(shown->purpose, c.purpose) << c.title;
        EXPECT_EQ(shown->title, c.title);
        EXPECT_EQ(shown->proposedName, c.proposedName) << c.title;
    }
}

TEST_F(TransferModelTest, AnAnsweredDialogStoresTheLocalSide)
{
    std::function<void(const std::vector<std::string> &)> answer;
    model->showChooser = [&](const FileChooser &, auto chosen) { answer = std::move(chosen); };
    model->chooseLocalFile();
    ASSERT_TRUE(answer);
    answer({"/home/ana/a", "/home/ana/b", "/home/ana/c"});
    EXPECT_EQ(model->localFile(), fs::path("/home/ana/a"));
    EXPECT_EQ(model->additionalLocalFiles(), (std::vector<fs::path>{"/home/ana/b", "/home/ana/c"}));
    answer({"/home/ana/d"});
    EXPECT_TRUE(model->additionalLocalFiles().empty());

    // A download's dialog sets the destination alone.
    model->setAdditionalLocalFiles({"/home/ana/kept"});
    model->setDirection(TransferDirection::download);
    model->chooseLocalFile();
    answer({"/home/ana/new"});
    EXPECT_EQ(model->localFile(), fs::path("/home/ana/new"));
    EXPECT_EQ(model->additionalLocalFiles(), std::vector<fs::path>{"/home/ana/kept"});
}

} // namespace
