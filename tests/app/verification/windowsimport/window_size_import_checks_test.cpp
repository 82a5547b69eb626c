/*
 * The two window-size groups of the Windows import checks in the check-group harness, against
 * the built connection helper on the serial fixture: every sentence holds, in order, nothing is
 * thrown, and no session is left running (Open's window stays, its session stopped).
 */
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/verification/windowsimport/window_size_import_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The group run in a data folder that exists, as a run's store folder does.
app_test::CheckGroupLeftovers inRunFolder(app_test::CheckGroup group)
{
    return app_test::runCheckGroupCountingLeftovers(
        [group](app::AppModel &model, const app::verification::Check &check) {
            std::filesystem::create_directories(model.dataFolder());
            return group(model, check);
        });
}

std::vector<std::string> gridSentences(const std::string &name, const std::string &grid)
{
    return {
        name + " child sees " + grid + " before a window exists",
        name + " first canvas fits " + grid + " measured cells",
        name + " initial layout includes its scrollbar or fallback-font notice",
        name + " PTY still has the saved grid after native layout",
        name + " manual resize updates the same PTY",
        name + " reused window restores the opening grid after manual resize",
    };
}

TEST(WindowSizeImportChecks, DimensionChecksHoldForBothGridsAndTheThreeWindows)
{
    const app_test::CheckGroupLeftovers result = inRunFolder(app::verification::windowsDimensionChecks);
    app_test::expectGroupPasses(result.report);
    std::vector<std::string> expected{
        "Registry size review isolates a damaged dimension and preserves both valid siblings"};
    for (const auto &row : {gridSentences("Left", "61\u00D715"), gridSentences("Fallback", "43\u00D711")})
        expected.insert(expected.end(), row.begin(), row.end());
    expected.insert(expected.end(),
                    {"Session without imported dimensions keeps the usual opening window",
                     "Smallest supported opening fits exactly two rows and columns",
                     "Large grid fits a synthetic visible screen frame at the inherited font size"});
    EXPECT_EQ(result.report.passes, expected);
    EXPECT_EQ(result.windows, 0u);
    EXPECT_EQ(result.running, 0u);
}

TEST(WindowSizeImportChecks, OpeningSizeEditorChecksFollowTheEditedSizeIntoTheSerialWindow)
{
    const app_test::CheckGroupLeftovers result = inRunFolder(app::verification::openingSizeEditorChecks);
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> expected{
        "Window size editor displays the imported 61 columns and 15 rows",
        "Blank column entry leaves the imported size intact",
        "Below-range column entry leaves the imported size intact",
        "Above-range column entry leaves the imported size intact",
        "Fractional column entry leaves the imported size intact",
        "Nonnumeric column entry leaves the imported size intact",
        "An invalid row blocks both changes",
        "Cancel discards a valid pair of edited dimensions",
        "Set Size changes only the draft to 74 columns and 19 rows",
        "Save updates the imported profile on disk under its original identity",
        "Load restores the edited size over a different draft",
        "Open creates the child PTY at 74\u00D719 before constructing the window",
        "Open lays out the first window with 74 columns and 19 rows",
        "The bundled Trelk helper delivers fixture bytes into the opened window",
    };
    EXPECT_EQ(result.report.passes, expected);
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
