/*
 * The Windows clipboard suite's export through the importer, and its native input check run
 * outside the driver on each imported session's options: the four chords pressed into a raw od
 * child must give that session's label, bytes and system clipboard counts. An Insert mode left
 * to the terminal sends its chords to the child and fails the check.
 */
#include "../defaultselftest/check_group_harness.h"

#include "app/verification/windowsimport/windows_clipboard_snapshots.h"

#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace {

using kit::ClipboardShortcutMode;

kit::WindowsSessionImport importedTargets()
{
    return kit::WindowsSessionImport::decode(app::verification::clipboardTargetsExport(),
                                             kit::WindowsSessionEncoding::utf8);
}

kit::TerminalOptions importedOptions(std::string_view name)
{
    const kit::WindowsSessionImport imported = importedTargets();
    for (const kit::ConnectionProfile &profile : imported.archive.profiles())
        if (profile.name == name)
            return profile.terminalOptions();
    throw std::runtime_error("no imported session " + std::string(name));
}

struct InputRun {
    app_test::CheckGroupReport report;
    std::string output;
};

app::Task<> clipboardInput(app::AppModel &model, kit::TerminalOptions options)
{
    app::Task<> input = app::verification::windowsClipboardInput(model, std::move(options));
    co_await input;
}

InputRun runInput(const kit::TerminalOptions &options)
{
    InputRun run;
    testing::internal::CaptureStdout();
    run.report = app_test::runCheckGroup(
        [options](app::AppModel &model, const app::verification::Check &) {
            return clipboardInput(model, options);
        },
        std::chrono::minutes(1));
    run.output = testing::internal::GetCapturedStdout();
    return run;
}

TEST(WindowsClipboardExport, KeepsThreeSessionsSkipsTheInvalidOneAndNeverEchoesItsValue)
{
    const kit::WindowsSessionImport imported = importedTargets();
    EXPECT_EQ(imported.archive.profiles().size(), 3u);
    EXPECT_EQ(imported.skippedCount, 1u);
    for (const kit::WindowsImportNotice &notice : imported.notices)
        EXPECT_EQ(notice.message.find("PRIVATE_"), std::string::npos) << notice.message;
    const kit::TerminalOptions selection = importedOptions("Selection target");
    EXPECT_EQ(selection.insertClipboardMode, ClipboardShortcutMode::selection);
    EXPECT_EQ(selection.controlShiftClipboardMode, ClipboardShortcutMode::named);
    EXPECT_EQ(selection.controlShiftClipboardName, "Shared notes");
}

TEST(WindowsClipboardInput, EachImportedSessionDrivesItsOwnCopiesPastesAndBytes)
{
    const struct {
        std::string_view session;
        std::string_view label;
    } cases[] = {
        {"Clipboard migration", "C/V only"},
        {"Default Settings", "Windows-default Insert only"},
        {"Selection target", "Selection clipboard"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.session));
        const InputRun run = runInput(importedOptions(c.session));
        app_test::expectGroupPasses(run.report);
        const std::string line =
            "PASS imported " + std::string(c.label) +
            " choices drive exact native copy/paste/raw bytes and clipboard callback counts\n";
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    }
}

// Control-Insert then reaches the child as its own key sequence, ahead of the paste.
TEST(WindowsClipboardInput, InsertKeysLeftToTheTerminalFail)
{
    kit::TerminalOptions options = importedOptions("Clipboard migration");
    options.insertClipboardMode = ClipboardShortcutMode::terminal;
    const InputRun run = runInput(options);
    ASSERT_TRUE(run.report.finished);
    ASSERT_TRUE(run.report.thrown.has_value());
    EXPECT_TRUE(run.report.thrown->starts_with("Migrated clipboard choices did not control native events: "
                                               "copies=[\"WINDOWS_COPY\"], reads=1, bytes=[27, 91, 50, "))
        << *run.report.thrown;
    EXPECT_EQ(run.output.find("PASS"), std::string::npos);
}

} // namespace
