/*
 * The imported terminal-settings checks in the check-group harness: the nine sentences hold in
 * their order, nothing is thrown, no window or session is left, and storage ends as the sessions
 * file gave it back.
 */
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/verification/windowsimport/terminal_settings_import_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the group left in the model and its data folder.
struct LeftBehind {
    std::vector<std::string> saved; // the saved sessions' names, sorted
    bool bothFiles = false;
    bool reviewOpen = true;
};

// Parameters, not captures: they live in the coroutine's own frame.
app::Task<> checkedThenRead(app::AppModel &model, const app::verification::Check &check, LeftBehind *left)
{
    const std::filesystem::path folder = model.dataFolder();
    std::filesystem::create_directories(folder);
    app::Task<> checks = app::verification::terminalSettingsImportChecks(model, check);
    co_await checks;
    for (const kit::ConnectionProfile &profile : model.connections())
        left->saved.push_back(profile.name);
    std::ranges::sort(left->saved);
    left->bothFiles = std::filesystem::is_regular_file(folder / "translation.reg") &&
                      std::filesystem::is_regular_file(folder / "translation.json");
    left->reviewOpen = model.importPreview().has_value();
}

TEST(TerminalSettingsImportChecks, NineChecksHoldInOrderAndLeaveTheImportedSessionsSaved)
{
    LeftBehind left;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [&left](app::AppModel &model, const app::verification::Check &check) {
            return checkedThenRead(model, check, &left);
        });
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> expected{
        "Registry review keeps supported siblings and reports the rejected encoding and line drawing fields",
        "Registry apply preserves an existing profile and imports an unaffected sibling using UTF-8",
        "Exported terminal settings and sibling sessions survive native file import and reload",
        "Imported CP1252 renders its euro byte and saved VT100 line drawing in the native terminal",
        "Western emits the imported F1 and Ctrl-Up sequences",
        "Western enforces its imported scrollback limit",
        "Imported ISO-8859-15 renders its euro byte and saved VT100 line drawing in the native terminal",
        "Latin emits the imported F1 and Ctrl-Up sequences",
        "Latin enforces its imported scrollback limit",
    };
    EXPECT_EQ(result.report.passes, expected);
    EXPECT_EQ(left.saved, (std::vector<std::string>{"Already saved", "Latin", "Sibling", "Western"}));
    EXPECT_TRUE(left.bothFiles);
    EXPECT_FALSE(left.reviewOpen);
    EXPECT_EQ(result.windows, 0u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
