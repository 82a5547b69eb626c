/*
 * The import review sheet on a real X server with a window manager, at the default font: at both
 * of its heights every control lies wholly inside the sheet and shows its text whole.
 */
#include "widget_fit.h"
#include "x_application.h"

#include "../app/model/model_environment.h"
#include "../app/qt_application.h"

#include "app/config/content_view.h"
#include "app/import/import_sessions_view.h"
#include "app/window/sheets/prompt_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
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

TEST(ImportSheetFit, BothHeightsShowEveryControlWhole)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model = environment.makeModel();
    app::ContentView view(*model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const std::vector<kit::WindowsImportNotice> report{
        {.id = kit::Uuid::random(), .session = "one", .message = "A setting was not carried over."}};
    for (const auto &notices : {std::vector<kit::WindowsImportNotice>{}, report}) {
        model->setImportPreview(previewWith(notices));
        auto *sheet = qobject_cast<app::ImportSessionsView *>(app::attachedSheet(&view));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->height(), notices.empty() ? 480 : 688);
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
        model->setImportPreview(std::nullopt);
        app_test::drainEventQueue();
    }
}

} // namespace
