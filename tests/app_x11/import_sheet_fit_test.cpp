/*
 * The import review sheets on a real X server with a window manager, at the default font: the
 * session import sheet at both of its heights, and the host-key and host-CA sheets with every
 * optional row shown, have every control wholly inside the sheet with its text whole, the host
 * keys' fingerprints whole in their table cells too.
 */
#include "shown_configuration_window.h"
#include "widget_fit.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/import/host_ca_import_view.h"
#include "app/import/host_key_import_view.h"
#include "app/import/import_sessions_view.h"
#include "app/window/sheets/prompt_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace {

app::SessionImportPreview previewWith(std::vector<kit::WindowsImportNotice> notices)
{
    return app::SessionImportPreview{
        .id = kit::Uuid::random(),
        .archive = kit::SessionArchive(
            {app_test::sshProfile("one", "one.example"), app_test::sshProfile("two", "two.example")}),
        .sourceName = "sessions.reg",
        .notices = std::move(notices),
        .skippedCount = 1,
        .sourceDetails = "Windows legacy encoding: UTF-8",
    };
}

// Inside a scrolled view a widget may lie out of sight on purpose.
bool scrolled(const QWidget *widget, const QWidget *sheet)
{
    for (const QWidget *up = widget->parentWidget(); up && up != sheet; up = up->parentWidget())
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget()))
            if (up == area->viewport())
                return true;
    return false;
}

// Every control the sheet shows lies inside it and shows its text whole.
void expectEveryControlWhole(const QWidget *sheet)
{
    for (const QWidget *widget : sheet->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(sheet) || scrolled(widget, sheet))
            continue;
        const QRect place(widget->mapTo(sheet, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(sheet->rect().contains(place))
            << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " at "
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
        const std::optional<std::string> cut = app_test::cutOff(widget);
        EXPECT_FALSE(cut) << cut.value_or("");
    }
}

// The sheet the configuration window shows, on screen.
template <typename Sheet>
Sheet *exposedSheet(const QWidget &view)
{
    auto *sheet = qobject_cast<Sheet *>(app::attachedSheet(&view));
    if (sheet && QTest::qWaitForWindowExposed(sheet))
        QCoreApplication::processEvents();
    return sheet;
}

kit::ImportedHostKey hostKey(const std::string &host, const std::string &type)
{
    return kit::ImportedHostKey{.host = host,
                                .port = 22,
                                .type = type,
                                .cache = "0x1,0x2",
                                .blob = {0, 0, 0, 1, static_cast<std::uint8_t>(host.size())}};
}

TEST(ImportSheetFit, BothHeightsShowEveryControlWhole)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ShownConfigurationWindow window;
    ASSERT_TRUE(window.show());
    const app::ContentView &view = window.view;
    app::AppModel *model = window.model.get();
    const std::vector<kit::WindowsImportNotice> report{
        {.id = kit::Uuid::random(), .session = "one", .message = "A setting was not carried over."}};
    for (const auto &notices : {std::vector<kit::WindowsImportNotice>{}, report}) {
        model->setImportPreview(previewWith(notices));
        auto *sheet = exposedSheet<app::ImportSessionsView>(view);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->height(), notices.empty() ? 480 : 688);
        expectEveryControlWhole(sheet);
        model->setImportPreview(std::nullopt);
        app_test::drainEventQueue();
    }
}

TEST(ImportSheetFit, BothTrustSheetsShowEveryControlWhole)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ShownConfigurationWindow window;
    ASSERT_TRUE(window.show());
    const app::ContentView &view = window.view;
    app::AppModel *model = window.model.get();
    using Status = kit::HostKeyTrustReview::Status;
    model->setHostKeyImportPreview(app::HostKeyImportPreview{
        .id = kit::Uuid::random(),
        .sourceName = "keys.reg",
        .review = {.rows = {{hostKey("server.example", "ssh-ed25519"), Status::newKey},
                            {hostKey("legacy.example", "dss"), Status::newKey},
                            {hostKey("known.example", "rsa2"), Status::conflict}},
                   .snapshot = std::nullopt},
        .notices = {"Entry 4 skipped: unsupported, malformed or duplicate host key."},
    });
    auto *keys = exposedSheet<app::HostKeyImportView>(view);
    ASSERT_TRUE(keys);
    ASSERT_TRUE(keys->legacyApproval());
    model->setHostKeyImportError("Host-key trust changed after review. Cancel and review the file again; "
                                 "nothing was imported.");
    QCoreApplication::processEvents();
    expectEveryControlWhole(keys);
    // The fingerprints, inside the table's scrolled view, show both their lines whole in their cells.
    for (int row = 0; row < 3; ++row) {
        const QLabel *fingerprint = keys->fingerprintLabel(row);
        ASSERT_TRUE(fingerprint) << row;
        EXPECT_EQ(fingerprint->text().count(QLatin1Char('\n')), 1) << row;
        const std::optional<std::string> cut = app_test::cutOff(fingerprint);
        EXPECT_FALSE(cut) << cut.value_or("");
        const auto *table = qobject_cast<const QTableWidget *>(fingerprint->parentWidget()->parentWidget());
        ASSERT_TRUE(table) << row;
        EXPECT_TRUE(table->visualRect(table->model()->index(row, 2)).contains(fingerprint->geometry()))
            << app_test::describe(fingerprint);
    }
    model->setHostKeyImportPreview(std::nullopt);
    app_test::drainEventQueue();

    kit::ImportedHostCA authority{.name = "Corp CA",
                                  .blob = {0, 0, 0, 7},
                                  .keyType = "ssh-rsa",
                                  .validity = "*.corp.example || server.example"};
    model->setHostCAImportPreview(app::HostCAImportPreview{
        .id = kit::Uuid::random(),
        .sourceName = "authorities.reg",
        .rows = {{authority, true}},
        .notices = {"Authority 2 skipped: unsupported key."},
    });
    auto *authorities = exposedSheet<app::HostCAImportView>(view);
    ASSERT_TRUE(authorities);
    authorities->picker()->setCurrentIndex(1);
    // The sheet grows with the details once their rows are polished and laid out.
    const QWidget *details = authorities->details();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app_test::cutOff(details); }, 2000)) << authorities->height();
    ASSERT_TRUE(authorities->storedLine()->isVisible());
    expectEveryControlWhole(authorities);
    model->setHostCAImportPreview(std::nullopt);
    app_test::drainEventQueue();
}

} // namespace
