/*
 * Trust import without the sheets: the open dialog and its answers, the export read within its
 * limits (a FIFO, a folder, a device, 10 MB and one byte more), the previews and the reset of the
 * approvals, every refusal of an import writing nothing, the separate DSA approval, a trust file
 * changed after the review, the busy lock, undo and redo through the store's restore, the counts,
 * the host-CA import with a name taken by another process, and the exclusivity with session
 * imports and live reconfiguration.
 */
#include "import_fixtures.h"
#include "trust_export_fixtures.h"

#include "../../shared/flock_holder.h"

#include "app/model/configuration_state.h"
#include "app/model/undo_registry.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/shell/menu_commands.h"
#include "app/updates/app_updates.h"

#include "kit/trust/host_ca_trust_store.h"
#include "kit/trust/host_key_trust_store.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

using app_test::ExportedCA;
using app_test::ExportedKey;
using app_test::ImportWorld;
using app_test::testPublicKey;
using app_test::writeTrustExport;
using kit::WindowsSessionEncoding;

namespace {

constexpr char unapproved[] =
    "Verify the fingerprints and explicitly approve the current trust review first.";
constexpr char notRegularOrLarge[] = "Choose a regular Windows trust export smaller than 10 MB.";

class TrustImports : public testing::Test {
protected:
    app::AppModel &model() { return world.model(); }
    std::filesystem::path hostKeyFile() { return model().storageDirectory() / "sshhostkeys"; }
    std::optional<std::string> hostKeys()
    {
        if (!std::filesystem::exists(hostKeyFile()))
            return std::nullopt;
        return kit_test::readFile(hostKeyFile());
    }
    std::filesystem::path exportOf(const std::string &name, const std::vector<ExportedKey> &keys,
                                   const std::vector<ExportedCA> &authorities = {})
    {
        writeTrustExport(world.path(name), keys, authorities);
        return world.path(name);
    }
    // The sentence the host-key preview fails with, or empty.
    std::string previewFailure(const std::filesystem::path &file)
    {
        try {
            model().previewImportHostKeys(file, WindowsSessionEncoding::utf8);
        } catch (const std::exception &error) {
            return app::ConfigurationState::errorDescription(error);
        }
        return "";
    }
    std::string importFailure(const kit::Uuid &id, bool approved, app::UndoRegistry *registry = nullptr)
    {
        try {
            model().importHostKeys(id, approved, registry);
        } catch (const std::exception &error) {
            return app::ConfigurationState::errorDescription(error);
        }
        return "";
    }
    std::string importCAFailure(const kit::Uuid &id, const std::string &name, bool approved)
    {
        try {
            model().importHostCA(id, name, approved);
        } catch (const std::exception &error) {
            return app::ConfigurationState::errorDescription(error);
        }
        return "";
    }
    // Previews the keys and ticks the model's approval.
    kit::Uuid reviewed(const std::vector<ExportedKey> &keys)
    {
        EXPECT_EQ(previewFailure(exportOf("keys.reg", keys)), "");
        model().setHostKeyImportApproved(true);
        return model().hostKeyImportPreview()->id;
    }

    ImportWorld world;
    app::UndoRegistry undo;
};

ExportedKey key(const std::string &host, const std::string &name = "ed25519-1", int port = 22)
{
    return ExportedKey{.host = host, .port = port, .publicKey = testPublicKey(name)};
}

} // namespace

TEST_F(TrustImports, ExportsAreReadOnlyWhenRegularAndWithinTenMegabytes)
{
    ASSERT_EQ(::mkfifo(world.path("fifo.reg").c_str(), 0600), 0);
    std::filesystem::create_directories(world.path("folder.reg"));
    world.textFile("exact.reg", std::string(10'485'760, ' '));
    world.textFile("over.reg", std::string(10'485'761, ' '));
    const struct {
        std::filesystem::path file;
        std::string sentence;
    } cases[] = {
        {world.path("fifo.reg"), notRegularOrLarge}, // at once: the open does not wait for a writer
        {world.path("folder.reg"), notRegularOrLarge},
        {"/dev/null", notRegularOrLarge},
        {world.path("over.reg"), notRegularOrLarge},
        {world.path("missing.reg"), "Unable to read this Windows trust export."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(previewFailure(c.file), c.sentence) << c.file;
        EXPECT_FALSE(model().isReviewingWindowsTrust()) << c.file;
    }
    // Read whole, it fails only as an export.
    const std::string exact = previewFailure(world.path("exact.reg"));
    EXPECT_NE(exact, "");
    EXPECT_EQ(exact.find("10 MB"), std::string::npos) << exact;
}

TEST_F(TrustImports, APreviewWithdrawsTheApprovalsAndClearsTheMessages)
{
    model().setConnectionError("earlier failure");
    model().setHostKeyImportNotice("earlier notice");
    ASSERT_EQ(previewFailure(exportOf("keys.reg", {key("a.example"), key("b.example", "ed25519-2")})), "");
    const app::HostKeyImportPreview first = *model().hostKeyImportPreview();
    EXPECT_EQ(first.sourceName, "keys.reg");
    ASSERT_EQ(first.review.rows.size(), 2u);
    EXPECT_EQ(first.review.additions().size(), 2u);
    EXPECT_EQ(model().connectionError(), std::nullopt);
    EXPECT_EQ(model().hostKeyImportNotice(), std::nullopt);
    EXPECT_FALSE(hostKeys()) << "nothing is trusted before the approval";

    model().setHostKeyImportApproved(true);
    model().setHostKeyImportLegacyDSAApproved(true);
    model().setHostKeyImportError("earlier import failure");
    model().setHostKeyImportPreview(first);
    EXPECT_FALSE(model().hostKeyImportApproved());
    EXPECT_FALSE(model().hostKeyImportLegacyDSAApproved());
    EXPECT_EQ(model().hostKeyImportError(), std::nullopt);
    model().setHostKeyImportApproved(true);
    model().setHostKeyImportPreview(std::nullopt);
    EXPECT_FALSE(model().hostKeyImportApproved());
}

TEST_F(TrustImports, AnImportNeedsTheApprovalOfExactlyThePendingPreview)
{
    const kit::Uuid id = reviewed({key("a.example")});
    EXPECT_EQ(importFailure(kit::Uuid::random(), true), unapproved) << "a stale preview";
    EXPECT_EQ(importFailure(id, false), unapproved) << "approved false";
    model().setHostKeyImportApproved(false);
    EXPECT_EQ(importFailure(id, true), unapproved) << "the switch off";
    EXPECT_FALSE(hostKeys());
    EXPECT_TRUE(model().hostKeyImportPreview()) << "a refusal keeps the review";
    model().setHostKeyImportPreview(std::nullopt);
    EXPECT_EQ(importFailure(id, true), unapproved) << "no preview";
    EXPECT_FALSE(hostKeys());
}

TEST_F(TrustImports, NewDSAKeysWaitForTheirOwnApproval)
{
    const kit::Uuid id = reviewed({key("a.example"), key("legacy.example", "dsa")});
    EXPECT_EQ(importFailure(id, true), "Explicitly approve adding the legacy DSA keys in this review.");
    EXPECT_FALSE(hostKeys());
    model().setHostKeyImportLegacyDSAApproved(true);
    EXPECT_EQ(importFailure(id, true, &undo), "");
    EXPECT_EQ(model().hostKeyImportNotice(), "Imported 2 trusted host keys.");
    EXPECT_NE(hostKeys()->find("dss@22:legacy.example "), std::string::npos);
}

TEST_F(TrustImports, ATrustFileChangedAfterTheReviewIsNotOverwritten)
{
    const kit::Uuid id = reviewed({key("a.example")});
    app_test::writeStoredFile(hostKeyFile(), "ssh-ed25519@22:other.example 0x1,0x2\n");
    EXPECT_EQ(importFailure(id, true),
              "Host-key trust changed after review. Cancel and review the file again; nothing was imported.");
    EXPECT_EQ(hostKeys(), "ssh-ed25519@22:other.example 0x1,0x2\n");
    ASSERT_TRUE(model().hostKeyImportPreview());
    EXPECT_EQ(model().hostKeyImportPreview()->id, id);
}

TEST_F(TrustImports, ABusyTrustLockIsReported)
{
    const kit::Uuid id = reviewed({key("a.example")});
    test_support::FlockHolder helper(model().storageDirectory() / "sshhostkeys.lock");
    EXPECT_EQ(importFailure(id, true),
              "Host-key trust is busy. Wait for the other operation, then review again.");
    EXPECT_FALSE(hostKeys());
    EXPECT_TRUE(model().hostKeyImportPreview());
}

TEST_F(TrustImports, UndoAndRedoGoThroughTheStoreAndRefuseAfterLaterChanges)
{
    const std::string before = "ssh-ed25519@22:kept.example 0x1,0x2\n";
    app_test::writeStoredFile(hostKeyFile(), before);
    const kit::Uuid id = reviewed({key("a.example")});
    ASSERT_EQ(importFailure(id, true, &undo), "");
    const std::optional<std::string> imported = hostKeys();
    ASSERT_NE(imported, before);
    EXPECT_FALSE(model().hostKeyImportPreview());
    EXPECT_EQ(undo.undoActionName(), "Import Host Keys");

    undo.undo();
    EXPECT_EQ(hostKeys(), before);
    EXPECT_EQ(model().hostKeyImportNotice(),
              "Host-key trust import updated. Running connections are unchanged.");
    EXPECT_EQ(undo.redoActionName(), "Import Host Keys");
    undo.redo();
    EXPECT_EQ(hostKeys(), imported);
    EXPECT_EQ(model().connectionError(), std::nullopt);

    const std::string later = *imported + "ssh-ed25519@22:later.example 0x3,0x4\n";
    app_test::writeStoredFile(hostKeyFile(), later);
    undo.undo();
    EXPECT_EQ(hostKeys(), later);
    EXPECT_EQ(model().connectionError(),
              "Unable to undo trust import after later trust changes. Current trust has been preserved.");
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(TrustImports, TheNoticeCountsOnlyTheNewKeys)
{
    const kit::Uuid one = reviewed({key("a.example")});
    ASSERT_EQ(importFailure(one, true), "");
    EXPECT_EQ(model().hostKeyImportNotice(), "Imported 1 trusted host key.");

    // Five rows: the key already trusted, one in conflict with a line on record, three new ones.
    app_test::writeStoredFile(hostKeyFile(), *hostKeys() + "ssh-ed25519@22:b.example 0x1,0x2\n");
    const kit::Uuid five =
        reviewed({key("a.example"), key("b.example", "ed25519-2"), key("c.example", "ed25519-3"),
                  key("d.example", "ed25519-4"), key("e.example", "ecdsa")});
    ASSERT_EQ(model().hostKeyImportPreview()->review.rows.size(), 5u);
    ASSERT_EQ(importFailure(five, true), "");
    EXPECT_EQ(model().hostKeyImportNotice(), "Imported 3 trusted host keys.");
    EXPECT_EQ(std::ranges::count(*hostKeys(), '\n'), 5);
}

TEST_F(TrustImports, AHostCAIsImportedByItsNameOnlyWhileThatNameIsFree)
{
    const auto file = exportOf("cas.reg", {},
                               {ExportedCA{"Corp CA", testPublicKey("rsa"), "*.corp.example"},
                                ExportedCA{"Lab CA", testPublicKey("ecdsa"), "lab.example"}});
    model().setConnectionError("earlier failure");
    model().previewImportHostCAs(file, WindowsSessionEncoding::utf8);
    ASSERT_TRUE(model().hostCAImportPreview());
    const app::HostCAImportPreview preview = *model().hostCAImportPreview();
    ASSERT_EQ(preview.rows.size(), 2u);
    EXPECT_EQ(preview.rows[0].authority.name, "Corp CA");
    EXPECT_FALSE(preview.rows[0].alreadyExists);
    EXPECT_EQ(model().connectionError(), std::nullopt);
    const std::string refusal = "Verify and approve the selected host CA in the current review.";
    EXPECT_EQ(importCAFailure(preview.id, "Other CA", true), refusal);
    EXPECT_EQ(importCAFailure(kit::Uuid::random(), "Corp CA", true), refusal);
    EXPECT_EQ(importCAFailure(preview.id, "Corp CA", false), refusal);

    // Another process stores an authority of the same name after the review.
    const auto folder = model().storageDirectory() / "sshhostcas";
    const std::string other = "import os, sys\nos.makedirs(sys.argv[1], 0o700, exist_ok=True)\n"
                              "open(os.path.join(sys.argv[1], 'Lab%20CA'), 'x').write('PublicKey=x\\n')\n";
    const std::string command =
        "/usr/bin/python3 -c " + app_test::shellQuoted(other) + " " + app_test::shellQuoted(folder.string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(importCAFailure(preview.id, "Lab CA", true),
              "An authority with that name already exists. The existing entry was kept.");
    EXPECT_EQ(kit_test::readFile(folder / "Lab%20CA"), "PublicKey=x\n");
    EXPECT_TRUE(model().hostCAImportPreview());

    EXPECT_EQ(importCAFailure(preview.id, "Corp CA", true), "");
    EXPECT_FALSE(model().hostCAImportPreview());
    EXPECT_EQ(model().hostKeyImportNotice(), "Imported trusted host CA Corp CA.");
    EXPECT_EQ(kit_test::readFile(folder / "Corp%20CA"), preview.rows[0].authority.fileContents());

    // Reviewed again, the stored names are marked.
    model().previewImportHostCAs(file, WindowsSessionEncoding::utf8);
    EXPECT_TRUE(model().hostCAImportPreview()->rows[0].alreadyExists);
    EXPECT_TRUE(model().hostCAImportPreview()->rows[1].alreadyExists);
}

TEST_F(TrustImports, OnlyOneReviewAtATimeAndNoneWhileReconfiguring)
{
    QSettings settings(QString::fromStdString(world.path("updates.ini").string()), QSettings::IniFormat);
    const app::AppUpdates updates(QVariant(), QProcessEnvironment::systemEnvironment(), settings);
    const auto enabled = [&](app::MenuCommand command) {
        return app::isEnabled(command, app::menuState(model(), updates));
    };
    const auto keys = exportOf("keys.reg", {key("a.example")});
    const auto cas = exportOf("cas.reg", {}, {ExportedCA{"Corp CA", testPublicKey("ed25519-1"), "*"}});
    const auto bothRefused = [&](const std::string &why) {
        EXPECT_FALSE(enabled(app::MenuCommand::importHostKeys)) << why;
        EXPECT_FALSE(enabled(app::MenuCommand::importHostCAs)) << why;
        EXPECT_EQ(previewFailure(keys), "Finish the current review before importing host keys.") << why;
        try {
            model().previewImportHostCAs(cas, WindowsSessionEncoding::utf8);
            ADD_FAILURE() << why << ": a host-CA preview started";
        } catch (const kit::ProfileError &error) {
            EXPECT_EQ(error.message(), "Finish the current review before importing host CAs.") << why;
        }
    };
    EXPECT_TRUE(enabled(app::MenuCommand::importHostKeys));
    EXPECT_TRUE(enabled(app::MenuCommand::importHostCAs));

    ASSERT_EQ(previewFailure(keys), "");
    const kit::Uuid pending = model().hostKeyImportPreview()->id;
    bothRefused("a host-key review");
    EXPECT_FALSE(enabled(app::MenuCommand::importSessions)) << "a trust review holds session imports too";
    model().chooseImportHostCAs();
    app_test::drainEventQueue();
    EXPECT_EQ(app::attachedSheet(&world.window()), nullptr) << "no dialog while a review is pending";
    EXPECT_EQ(model().hostKeyImportPreview()->id, pending);
    model().setHostKeyImportPreview(std::nullopt);

    model().previewImportHostCAs(cas, WindowsSessionEncoding::utf8);
    bothRefused("a host-CA review");
    model().setHostCAImportPreview(std::nullopt);

    world.preview(world.sessionsFile("one.json", {app_test::sshProfile("one")}));
    bothRefused("a session import");
    model().setImportPreview(std::nullopt);

    model().configuration().setReconfiguring(true);
    bothRefused("a live reconfiguration");
    model().configuration().setReconfiguring(false);
    EXPECT_TRUE(enabled(app::MenuCommand::importHostKeys));
}

TEST_F(TrustImports, TheOpenDialogReviewsTheChosenExportOrLeavesTheErrorLine)
{
    const auto dialog = [&] { return world.window().findChild<QFileDialog *>(); };
    const auto answer = [&](const std::optional<std::filesystem::path> &file) {
        QFileDialog *shown = dialog();
        ASSERT_TRUE(shown);
        if (file) {
            shown->selectFile(QString::fromStdString(file->string()));
            static_cast<QDialog *>(shown)->accept();
        } else {
            shown->reject();
        }
        EXPECT_TRUE(app_test::waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return dialog() == nullptr;
            },
            std::chrono::seconds(5)));
    };

    model().chooseImportHostKeys();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->windowTitle(), "Import Host Keys");
    EXPECT_EQ(dialog()->nameFilters(), QStringList{"Windows Registry exports (*.reg)"});
    EXPECT_EQ(dialog()->fileMode(), QFileDialog::ExistingFile);
    QComboBox *encoding = nullptr;
    for (auto *picker : dialog()->findChildren<QComboBox *>())
        if (picker->accessibleName() == "Windows legacy encoding")
            encoding = picker;
    ASSERT_TRUE(encoding);
    EXPECT_EQ(static_cast<std::size_t>(encoding->count()), kit::allCases<WindowsSessionEncoding>().size());
    EXPECT_EQ(encoding->currentIndex(), 0);
    QStringList texts;
    for (auto *label : dialog()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.join("\n").contains("Choose a Windows Morva SshHostKeys Registry export."));
    EXPECT_TRUE(texts.contains("Windows legacy encoding:"));
    model().setConnectionError("kept");
    answer(std::nullopt);
    EXPECT_EQ(model().connectionError(), "kept") << "a cancelled dialog changes nothing";
    EXPECT_FALSE(model().isReviewingWindowsTrust());

    model().chooseImportHostCAs();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->windowTitle(), "Import Host CAs");
    answer(world.textFile("broken.reg", "not an export"));
    EXPECT_NE(model().connectionError(), "kept");
    EXPECT_NE(model().connectionError(), std::nullopt);
    EXPECT_FALSE(model().isReviewingWindowsTrust());

    model().chooseImportHostKeys();
    answer(exportOf("keys.reg", {key("a.example")}));
    ASSERT_TRUE(model().hostKeyImportPreview());
    EXPECT_EQ(model().connectionError(), std::nullopt);
    model().setHostKeyImportPreview(std::nullopt);

    // Nothing while the configuration window shows a sheet.
    QDialog sheet(&world.window());
    sheet.open();
    model().chooseImportHostKeys();
    EXPECT_FALSE(dialog());
    sheet.reject();
}
