/*
 * The import review sheet under the offscreen platform: its title, heights, rows and matching
 * marks, the acknowledgement Import waits for, Escape and Return, the error row of a failed
 * Import, notices shown as plain text, and the configuration window that shows one sheet per
 * preview while it is set.
 */
#include "import_fixtures.h"

#include "../layout/shown_tool_tip.h"

#include "app/config/content_view.h"
#include "app/import/import_sessions_view.h"
#include "app/model/configuration_state.h"
#include "app/model/undo_registry.h"
#include "app/window/sheets/prompt_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using app::AppModel;
using app::ImportSessionsView;
using app::SessionImportPreview;
using app_test::ImportWorld;
using app_test::sshProfile;
using kit::ConnectionProfile;

namespace {

SessionImportPreview previewOf(const std::vector<ConnectionProfile> &profiles,
                               std::vector<kit::WindowsImportNotice> notices = {}, std::size_t skipped = 0)
{
    return SessionImportPreview{
        .id = kit::Uuid::random(),
        .archive = kit::SessionArchive(profiles),
        .sourceName = "sessions.json",
        .notices = std::move(notices),
        .skippedCount = skipped,
        .sourceDetails = std::nullopt,
    };
}

// A Windows export's preview: it names its legacy encoding.
SessionImportPreview windowsPreviewOf(const std::vector<ConnectionProfile> &profiles,
                                      std::vector<kit::WindowsImportNotice> notices, std::size_t skipped)
{
    SessionImportPreview preview = previewOf(profiles, std::move(notices), skipped);
    preview.sourceName = "export.reg";
    preview.sourceDetails = "Windows legacy encoding: UTF-8";
    return preview;
}

// A finished sheet is deleted once control returns to the event loop.
void deleteFinishedSheets()
{
    app_test::drainEventQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

kit::WindowsImportNotice notice(const std::string &session, const std::string &message)
{
    return kit::WindowsImportNotice{.id = kit::Uuid::random(), .session = session, .message = message};
}

class ImportSheet : public ::testing::Test {
protected:
    // The sheet of `preview`, shown as the configuration window shows it.
    ImportSessionsView &show(SessionImportPreview preview)
    {
        world.model().setImportPreview(std::move(preview));
        sheet = qobject_cast<ImportSessionsView *>(app::attachedSheet(&view));
        if (!sheet)
            throw std::runtime_error("no review sheet");
        // Keys go to the sheet, never to the configuration window's own Return and Escape.
        sheet->activateWindow();
        if (!QTest::qWaitForWindowActive(sheet))
            throw std::runtime_error("the review sheet never became active");
        return *sheet;
    }
    QStringList column(int index) const
    {
        QStringList cells;
        for (int row = 0; row < sheet->table()->rowCount(); ++row)
            cells << sheet->table()->item(row, index)->text();
        return cells;
    }

    const ConnectionProfile saved = sshProfile("saved", "saved.example");
    ImportWorld world{{saved}};
    app::ContentView view{world.model()};
    QPointer<ImportSessionsView> sheet;

    void SetUp() override { view.show(); }
};

TEST_F(ImportSheet, ASessionsFileWithOneSession)
{
    auto &shown = show(previewOf({sshProfile("one", "one.example")}));
    EXPECT_EQ(shown.titleLabel()->text(), "Import 1 Session");
    EXPECT_EQ(shown.size(), QSize(640, 480));
    EXPECT_FALSE(shown.acknowledgement());
    EXPECT_FALSE(shown.findChild<QGroupBox *>());
    EXPECT_TRUE(shown.importButton()->isEnabled());
    EXPECT_EQ(shown.policyLabel()->text(), "Matching names (0)");
    EXPECT_EQ(column(2), QStringList{"New"});
    QStringList policies;
    for (int i = 0; i < shown.policyPicker()->count(); ++i)
        policies << shown.policyPicker()->itemText(i);
    EXPECT_EQ(policies, (QStringList{"Keep Existing", "Replace Existing", "Keep Both"}));

    // The Session column is dragged within 120 and 240; Status stays 112.
    QHeaderView *header = shown.table()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 180);
    EXPECT_EQ(header->sectionSize(2), 112);
    header->resizeSection(0, 400);
    EXPECT_EQ(header->sectionSize(0), 240);
    header->resizeSection(0, 60);
    EXPECT_EQ(header->sectionSize(0), 120);
}

TEST_F(ImportSheet, ImportedNamesShowAsTheyAreInToolTips)
{
    auto &shown = show(previewOf({sshProfile("<b>one</b> &amp;", "<i>one.example")}));
    EXPECT_EQ(app_test::shownToolTip(shown.table()->item(0, 0)->toolTip()), "<b>one</b> &amp;");
    EXPECT_EQ(app_test::shownToolTip(shown.table()->item(0, 1)->toolTip()), "<i>one.example");
}

TEST_F(ImportSheet, SavedNamesAndTheDefaultSettingsEntry)
{
    ConnectionProfile defaults = sshProfile("", "");
    defaults.id = AppModel::defaultSettingsID;
    auto &shown =
        show(previewOf({sshProfile("saved", "elsewhere.example"), defaults, sshProfile("", "bare.example")}));
    EXPECT_EQ(shown.titleLabel()->text(), "Import 3 Sessions");
    EXPECT_EQ(column(0), (QStringList{"saved", "Default Settings", "bare.example"}));
    EXPECT_EQ(column(1), (QStringList{"elsewhere.example", "Default settings", "bare.example"}));
    EXPECT_EQ(column(2), (QStringList{"Already Saved", "New", "New"}));
    EXPECT_EQ(shown.policyLabel()->text(), "Matching names (1)");

    // The marks follow the saved sessions while the sheet is open.
    world.model().save(sshProfile("bare.example", "x.example"));
    EXPECT_EQ(column(2), (QStringList{"Already Saved", "New", "Already Saved"}));
    EXPECT_EQ(shown.policyLabel()->text(), "Matching names (2)");
}

TEST_F(ImportSheet, AConversionReportWaitsForTheAcknowledgement)
{
    auto &shown = show(windowsPreviewOf({sshProfile("one")}, {notice("one", "<b>x</b>")}, 0));
    EXPECT_EQ(shown.size(), QSize(640, 688));
    ASSERT_TRUE(shown.findChild<QGroupBox *>());
    EXPECT_EQ(shown.findChild<QGroupBox *>()->title(), "Windows conversion report (0 sessions skipped)");
    const QLabel *message = nullptr;
    for (const QLabel *label : shown.findChild<QGroupBox *>()->findChildren<QLabel *>())
        if (label->text() == "<b>x</b>")
            message = label;
    ASSERT_TRUE(message) << "the notice is shown as it stands";
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

    ASSERT_TRUE(shown.acknowledgement());
    EXPECT_EQ(shown.acknowledgement()->objectName(), "windows-import-review-acknowledged");
    EXPECT_FALSE(shown.importButton()->isEnabled());
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_EQ(world.model().connections().size(), 1u) << "Return does nothing until acknowledged";
    shown.acknowledgement()->setChecked(true);
    EXPECT_TRUE(shown.importButton()->isEnabled());
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_EQ(world.model().connections().size(), 2u);
    EXPECT_FALSE(world.model().importPreview());
    app_test::drainEventQueue();
    EXPECT_FALSE(app::attachedSheet(&view)) << "the sheet closes with its preview";

    auto &one = show(windowsPreviewOf({sshProfile("two")}, {notice("s", "m")}, 1));
    EXPECT_EQ(one.findChild<QGroupBox *>()->title(), "Windows conversion report (1 session skipped)");
    one.reject();
    deleteFinishedSheets();

    // A sessions file's notices (a skipped session, a log file) are no conversion, but wait too.
    auto &file = show(previewOf({sshProfile("three")}, {notice("s", "m")}, 1));
    EXPECT_EQ(file.findChild<QGroupBox *>()->title(), "Sessions file report (1 session skipped)");
    EXPECT_FALSE(file.importButton()->isEnabled());
}

TEST_F(ImportSheet, EscapeCancelsAndNothingIsImported)
{
    auto &shown = show(previewOf({sshProfile("one")}));
    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_FALSE(world.model().importPreview());
    EXPECT_EQ(world.model().connections().size(), 1u);
    deleteFinishedSheets();
    EXPECT_FALSE(sheet);
}

TEST_F(ImportSheet, AFailedImportStaysOpenWithItsError)
{
    std::vector<ConnectionProfile> many;
    for (int i = 0; i < 10'000; ++i)
        many.push_back(sshProfile("n" + std::to_string(i)));
    auto &shown = show(previewOf(many));
    EXPECT_FALSE(shown.errorLabel()->isVisible());
    shown.importButton()->click();
    EXPECT_EQ(shown.error(),
              "Import would exceed the 10,000-session limit. Export or remove sessions first.");
    EXPECT_EQ(shown.errorLabel()->text().toStdString(), *shown.error());
    EXPECT_TRUE(shown.errorLabel()->isVisible());
    EXPECT_TRUE(world.model().importPreview());
    app_test::drainEventQueue();
    EXPECT_EQ(app::attachedSheet(&view), sheet.data());
}

TEST_F(ImportSheet, OneSheetPerPreview)
{
    show(previewOf({sshProfile("one")}));
    QPointer<ImportSessionsView> first = sheet;
    first->policyPicker()->setCurrentIndex(2);
    auto &second = show(previewOf({sshProfile("two")}));
    EXPECT_NE(&second, first.data());
    EXPECT_EQ(second.policy(), kit::SessionImportPolicy::keepExisting) << "a fresh sheet";
    app_test::drainEventQueue();
    EXPECT_FALSE(first);
    world.model().setImportPreview(std::nullopt);
    deleteFinishedSheets();
    EXPECT_FALSE(sheet);
}

} // namespace
