/*
 * The host-key and host-CA review sheets under the offscreen platform, shown by the configuration
 * window while their previews are set: Import waits for additions and both approvals where new
 * DSA keys are present, the fingerprint broken after 25 characters and copied whole, a failed
 * import showing its whole sentence and withdrawing the approvals, Cancel and Escape, the
 * authority picker clearing the approval and the error, and an authority already stored shown
 * but never approvable.
 */
#include "import_fixtures.h"
#include "trust_export_fixtures.h"

#include "app/config/content_view.h"
#include "app/import/host_ca_import_view.h"
#include "app/import/host_key_import_view.h"
#include "app/model/configuration_state.h"
#include "app/session/system_clipboard.h"
#include "app/window/sheets/prompt_sheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using app::HostCAImportView;
using app::HostKeyImportView;
using app_test::ExportedCA;
using app_test::ExportedKey;
using app_test::ImportWorld;
using app_test::testPublicKey;
using kit::WindowsSessionEncoding;

namespace {

ExportedKey key(const std::string &host, const std::string &name)
{
    return ExportedKey{.host = host, .port = 22, .publicKey = testPublicKey(name)};
}

class TrustSheets : public ::testing::Test {
protected:
    void SetUp() override { view.show(); }

    // The sheet the configuration window shows, active so that keys reach it.
    template <typename Sheet>
    Sheet &shown()
    {
        auto *sheet = qobject_cast<Sheet *>(app::attachedSheet(&view));
        if (!sheet)
            throw std::runtime_error("no review sheet");
        sheet->activateWindow();
        if (!QTest::qWaitForWindowActive(sheet))
            throw std::runtime_error("the review sheet never became active");
        return *sheet;
    }
    HostKeyImportView &reviewKeys(const std::vector<ExportedKey> &keys, const std::string &extraLines = "")
    {
        app_test::writeTrustExport(world.path("keys.reg"), keys);
        if (!extraLines.empty())
            kit_test::writeFile(world.path("keys.reg"),
                                kit_test::readFile(world.path("keys.reg")) + extraLines);
        world.model().previewImportHostKeys(world.path("keys.reg"), WindowsSessionEncoding::utf8);
        return shown<HostKeyImportView>();
    }
    HostCAImportView &reviewAuthorities(const std::vector<ExportedCA> &authorities)
    {
        app_test::writeTrustExport(world.path("cas.reg"), {}, authorities);
        world.model().previewImportHostCAs(world.path("cas.reg"), WindowsSessionEncoding::utf8);
        return shown<HostCAImportView>();
    }
    void trustDirectly(const std::vector<ExportedKey> &keys)
    {
        app_test::writeTrustExport(world.path("first.reg"), keys);
        world.model().previewImportHostKeys(world.path("first.reg"), WindowsSessionEncoding::utf8);
        world.model().setHostKeyImportApproved(true);
        world.model().setHostKeyImportLegacyDSAApproved(true);
        world.model().importHostKeys(world.model().hostKeyImportPreview()->id, true, nullptr);
        app_test::drainEventQueue();
    }
    std::filesystem::path authorityFolder() { return world.model().storageDirectory() / "sshhostcas"; }

    ImportWorld world;
    app::ContentView view{world.model()};
};

} // namespace

TEST_F(TrustSheets, ImportWaitsForAdditionsAndTheApproval)
{
    trustDirectly({key("a.example", "ed25519-1")});
    HostKeyImportView &sheet = reviewKeys({key("a.example", "ed25519-1"), key("b.example", "ed25519-1")},
                                          "\"ssh-ed25519@22:broken.example\"=\"0x1\"\r\n");
    EXPECT_EQ(sheet.width(), 640);
    EXPECT_EQ(sheet.table()->height(), 240);
    EXPECT_EQ(sheet.table()->item(0, 0)->text(), "a.example:22");
    EXPECT_EQ(sheet.table()->item(0, 1)->text(), "Ed25519");
    EXPECT_EQ(sheet.table()->item(0, 3)->text(), "Already trusted");
    ASSERT_TRUE(sheet.notices());
    EXPECT_EQ(sheet.notices()->toPlainText(),
              "Entry 3 skipped: unsupported, malformed or duplicate host key.");
    EXPECT_TRUE(sheet.policyLabel()->text().startsWith("1 new key(s) can be added."));
    EXPECT_FALSE(sheet.legacyApproval());
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    sheet.approval()->click();
    EXPECT_TRUE(world.model().hostKeyImportApproved());
    EXPECT_TRUE(sheet.importButton()->isEnabled());
    sheet.approval()->click();
    EXPECT_FALSE(sheet.importButton()->isEnabled()) << "turned off, at once";
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(world.model().hostKeyImportPreview());

    HostKeyImportView &none = reviewKeys({key("a.example", "ed25519-1")});
    EXPECT_TRUE(none.policyLabel()->text().startsWith("0 new key(s) can be added."));
    EXPECT_FALSE(none.notices()) << "no notices, no area";
    none.approval()->click();
    EXPECT_FALSE(none.importButton()->isEnabled()) << "nothing to add";
}

TEST_F(TrustSheets, NewDSAKeysNeedTheSecondSwitch)
{
    trustDirectly({key("old.example", "dsa")});
    HostKeyImportView &known = reviewKeys({key("old.example", "dsa"), key("new.example", "ed25519-1")});
    EXPECT_FALSE(known.legacyApproval()) << "a DSA key already trusted asks for nothing more";
    world.model().setHostKeyImportPreview(std::nullopt);
    app_test::drainEventQueue();

    HostKeyImportView &sheet = reviewKeys({key("legacy.example", "dsa"), key("new.example", "ed25519-1")});
    ASSERT_TRUE(sheet.legacyApproval());
    EXPECT_EQ(sheet.approval()->objectName(), "host-key-import-approved");
    EXPECT_EQ(sheet.legacyApproval()->objectName(), "host-key-import-legacy-dsa-approved");
    sheet.approval()->click();
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    sheet.legacyApproval()->click();
    EXPECT_TRUE(sheet.importButton()->isEnabled());
    QPointer<HostKeyImportView> open(&sheet);
    sheet.importButton()->click();
    EXPECT_EQ(world.model().hostKeyImportNotice(), "Imported 2 trusted host keys.");
    app_test::drainEventQueue();
    EXPECT_FALSE(app::attachedSheet(&view)) << "the sheet closes with its preview";
}

TEST_F(TrustSheets, TheFingerprintBreaksAfterTwentyFiveCharactersAndIsCopiedWhole)
{
    EXPECT_EQ(HostKeyImportView::brokenFingerprint(std::string(25, 'a') + std::string(25, 'b')),
              std::string(25, 'a') + "\n" + std::string(25, 'b'));
    EXPECT_EQ(HostKeyImportView::brokenFingerprint(std::string(25, 'a')), std::string(25, 'a'));

    HostKeyImportView &sheet = reviewKeys({key("a.example", "ed25519-1")});
    const std::string fingerprint = world.model().hostKeyImportPreview()->review.rows[0].key.fingerprint();
    ASSERT_EQ(fingerprint.size(), 50u);
    QLabel *cell = sheet.fingerprintLabel(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text().toStdString(), fingerprint.substr(0, 25) + "\n" + fingerprint.substr(25));
    EXPECT_EQ(cell->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell->font().family(), "DejaVu Sans Mono");
    ASSERT_EQ(cell->actions().size(), 1);
    EXPECT_EQ(cell->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(cell->actions()[0]->text(), "Copy Fingerprint");
    app::writeSystemClipboard("something else");
    cell->actions()[0]->trigger();
    EXPECT_EQ(app::readSystemClipboard(), fingerprint);
}

TEST_F(TrustSheets, AFailedImportShowsItsWholeSentenceWithdrawsBothApprovalsAndCancelStartsTheNextSheetClean)
{
    HostKeyImportView &sheet = reviewKeys({key("legacy.example", "dsa")});
    const kit::Uuid id = sheet.preview().id;
    app_test::writeStoredFile(world.model().storageDirectory() / "sshhostkeys",
                              "ssh-ed25519@22:x.example 0x1,0x2\n");
    sheet.approval()->click();
    sheet.legacyApproval()->click();
    sheet.importButton()->click();
    EXPECT_EQ(sheet.errorLabel()->text(),
              "Host-key trust changed after review. Cancel and review the file again; nothing was imported.");
    app_test::drainEventQueue();
    const QLabel &error = *sheet.errorLabel();
    EXPECT_GE(error.height(), error.heightForWidth(error.width())) << "the whole sentence is shown";
    EXPECT_EQ(error.width(), error.parentWidget()->width());
    EXPECT_FALSE(sheet.approval()->isChecked());
    EXPECT_FALSE(sheet.legacyApproval()->isChecked());
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    EXPECT_EQ(app::attachedSheet(&view), &sheet);
    EXPECT_EQ(world.model().hostKeyImportPreview()->id, id);

    sheet.cancelButton()->click();
    EXPECT_FALSE(world.model().hostKeyImportPreview());
    app_test::drainEventQueue();
    HostKeyImportView &next = reviewKeys({key("legacy.example", "dsa")});
    EXPECT_FALSE(next.approval()->isChecked());
    EXPECT_FALSE(next.legacyApproval()->isChecked());
    EXPECT_EQ(next.errorLabel()->text(), "");
}

TEST_F(TrustSheets, TheAuthorityPickerBindsTheApprovalToOneName)
{
    HostCAImportView &sheet =
        reviewAuthorities({ExportedCA{"Corp CA", testPublicKey("rsa"), "*.corp.example"},
                           ExportedCA{"Lab CA", testPublicKey("ecdsa"), "lab.example"}});
    EXPECT_EQ(sheet.width(), 640);
    EXPECT_EQ(sheet.picker()->itemText(0), "Choose an authority");
    EXPECT_FALSE(sheet.details()->isVisible());
    EXPECT_FALSE(sheet.approval()->isEnabled());
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    EXPECT_FALSE(sheet.notices());

    sheet.picker()->setCurrentIndex(1);
    EXPECT_TRUE(sheet.details()->isVisible());
    EXPECT_EQ(sheet.keyTypeLabel()->text(), "ssh-rsa");
    EXPECT_EQ(sheet.validityText()->toPlainText(), "*.corp.example");
    EXPECT_EQ(sheet.validityText()->height(), 96);
    EXPECT_EQ(sheet.rsaLine()->text(), "RSA signatures: SHA-256 allowed, SHA-512 allowed");
    EXPECT_TRUE(sheet.rsaLine()->isVisible());
    EXPECT_FALSE(sheet.storedLine()->isVisible());
    sheet.approval()->click();
    EXPECT_TRUE(sheet.importButton()->isEnabled());

    sheet.picker()->setCurrentIndex(2);
    EXPECT_FALSE(sheet.approval()->isChecked()) << "another authority withdraws the approval";
    EXPECT_FALSE(sheet.importButton()->isEnabled());
    EXPECT_FALSE(sheet.rsaLine()->isVisible());

    // Stored by another process after the review: the import fails and keeps the selection.
    sheet.approval()->click();
    app_test::writeStoredFile(authorityFolder() / "Lab%20CA", "PublicKey=x\n");
    sheet.importButton()->click();
    EXPECT_EQ(sheet.error(), "An authority with that name already exists. The existing entry was kept.");
    EXPECT_TRUE(sheet.errorLabel()->isVisible());
    EXPECT_EQ(sheet.errorLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(sheet.approval()->isChecked());
    EXPECT_EQ(sheet.picker()->currentIndex(), 2);
    sheet.picker()->setCurrentIndex(0);
    EXPECT_FALSE(sheet.error());
    EXPECT_FALSE(sheet.errorLabel()->isVisible());
    EXPECT_FALSE(sheet.details()->isVisible());

    sheet.picker()->setCurrentIndex(1);
    sheet.approval()->click();
    sheet.importButton()->click();
    EXPECT_EQ(world.model().hostKeyImportNotice(), "Imported trusted host CA Corp CA.");
    app_test::drainEventQueue();
    EXPECT_FALSE(app::attachedSheet(&view));
}

TEST_F(TrustSheets, AnAuthorityAlreadyStoredIsShownButNeverApprovable)
{
    app_test::writeStoredFile(authorityFolder() / "Corp%20CA", "PublicKey=x\n");
    HostCAImportView &sheet = reviewAuthorities({ExportedCA{"Corp CA", testPublicKey("ed25519-1"), "*"}});
    EXPECT_EQ(sheet.picker()->itemText(1), "Corp CA (existing entry kept)");
    sheet.picker()->setCurrentIndex(1);
    EXPECT_TRUE(sheet.storedLine()->isVisible());
    EXPECT_EQ(sheet.storedLine()->text(), "An authority with this name is already stored.");
    EXPECT_FALSE(sheet.approval()->isEnabled());
    sheet.approval()->setChecked(true); // even forced on, it approves nothing
    EXPECT_FALSE(sheet.approved());
    EXPECT_FALSE(sheet.importButton()->isEnabled());

    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(world.model().hostCAImportPreview());
    app_test::drainEventQueue();
    EXPECT_FALSE(app::attachedSheet(&view));
}
