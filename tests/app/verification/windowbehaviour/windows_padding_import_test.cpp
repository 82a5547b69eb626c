/*
 * The Windows text padding import checks: the preview result against hand-made previews, each
 * spoiled in one way; and the whole group in the check-group harness against the built
 * connection helper on the serial fixture, at the display's own scale (the program runs once
 * more at 2x), with both session sentences showing the gaps that scale gives.
 */
#include "app/verification/windowbehaviour/windows_padding_import.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/verification/core/suite_entries.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using app::SessionImportPreview;

std::vector<kit::ConnectionProfile> sessionsOf(std::size_t count)
{
    std::vector<kit::ConnectionProfile> sessions;
    for (std::size_t index = 0; index < count; ++index)
        sessions.emplace_back("Session " + std::to_string(index), kit::ConnectionKind::ssh,
                              "padding.example.com", std::nullopt, "", "", 9600);
    return sessions;
}

SessionImportPreview soundPreview()
{
    return SessionImportPreview{
        .id = kit::Uuid::random(),
        .archive = kit::SessionArchive(sessionsOf(2)),
        .sourceName = "window-border.reg",
        .notices = {{.session = "Padded",
                     .message =
                         "WindowBorder sets Text padding to 16 pt under Window \u2192 Appearance. Each "
                         "Windows pixel maps to one point on this computer."},
                    {.session = "Flush", .message = "WindowBorder sets Text padding to 0 pt."},
                    {.session = "BadPadding",
                     .message = "Session skipped: WindowBorder has an unsupported type or value."}},
        .skippedCount = 1,
        .sourceDetails = "Windows legacy encoding: UTF-8",
    };
}

struct SpoiledPreview {
    const char *label;
    std::function<void(SessionImportPreview &)> spoil;
    bool storageUnchanged = true;
};

TEST(WindowsPaddingImport, ThePreviewHoldsOnlyWhenNothingIsSavedAndEveryNoticeIsThere)
{
    EXPECT_TRUE(app::verification::windowBorderPreviewHolds(soundPreview(), true));
    const std::vector<SpoiledPreview> spoiled{
        {"sessions saved by the preview", [](SessionImportPreview &) {}, false},
        {"the malformed value echoed",
         [](SessionImportPreview &preview) { preview.notices[2].message += " INVALID_PADDING_FIXTURE"; }},
        {"the malformed session counted as imported",
         [](SessionImportPreview &preview) {
             preview.skippedCount = 0;
             preview.archive = kit::SessionArchive(sessionsOf(3));
         }},
        {"the padding notice on another session",
         [](SessionImportPreview &preview) { preview.notices[0].session = "Flush"; }},
        {"no point mapping", [](SessionImportPreview &preview) { preview.notices[0].message = "16 pt"; }},
        {"no skip notice", [](SessionImportPreview &preview) { preview.notices.pop_back(); }},
    };
    for (const SpoiledPreview &entry : spoiled) {
        SessionImportPreview preview = soundPreview();
        entry.spoil(preview);
        EXPECT_FALSE(app::verification::windowBorderPreviewHolds(preview, entry.storageUnchanged))
            << entry.label;
    }
}

TEST(WindowsPaddingImport, BothSessionsShowTheirPaddingAtTheDisplaysScale)
{
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [](app::AppModel &model, const app::verification::Check &check) {
            std::filesystem::create_directories(model.dataFolder());
            return app::verification::windowsTextPaddingImportChecks(model, check);
        });
    app_test::expectGroupPasses(result.report);
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const bool twoX = screen->devicePixelRatio() == 2;
    const std::string where = " backing-pixel gap on " + screen->name().toStdString() + " at " +
                              (twoX ? "2.0" : "1.0") + "\u00D7, kernel PTY 80\u00D724";
    const std::vector<std::string> expected{
        "WindowBorder preview shows explicit point values and flags malformed input without persisting",
        std::string("Padded opens at 18 pt, ") + (twoX ? "36\u00D736" : "18\u00D718") + where,
        "Flush opens at 0 pt, 0\u00D70" + where,
    };
    EXPECT_EQ(result.report.passes, expected);
    EXPECT_EQ(result.windows, 2u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
