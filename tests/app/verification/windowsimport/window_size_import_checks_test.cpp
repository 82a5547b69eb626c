/*
 * The window-size groups of the Windows import checks in the check-group harness, against the
 * built connection helper on the serial fixture: every sentence holds, in order, nothing is
 * thrown, and no session is left running (Open's windows stay, their sessions stopped).
 */
#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/verification/windowsimport/window_size_import_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The group run in a data folder that exists, as a run's store folder does: it must pass whole
// and leave `windows` windows with no session running. Answers the sentences it passed.
std::vector<std::string> passesInRunFolder(app_test::CheckGroup group, std::size_t windows)
{
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [group](app::AppModel &model, const app::verification::Check &check) {
            std::filesystem::create_directories(model.dataFolder());
            return group(model, check);
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.windows, windows);
    EXPECT_EQ(result.running, 0u);
    return result.report.passes;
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
    const std::vector<std::string> passes = passesInRunFolder(app::verification::windowsDimensionChecks, 0);
    std::vector<std::string> expected{
        "Registry size review isolates a damaged dimension and preserves both valid siblings"};
    for (const auto &row : {gridSentences("Left", "61\u00D715"), gridSentences("Fallback", "43\u00D711")})
        expected.insert(expected.end(), row.begin(), row.end());
    expected.insert(expected.end(),
                    {"Session without imported dimensions keeps the usual opening window",
                     "Smallest supported opening fits exactly two rows and columns",
                     "Large grid fits a synthetic visible screen frame at the inherited font size"});
    EXPECT_EQ(passes, expected);
}

TEST(WindowSizeImportChecks, OpeningSizeEditorChecksFollowTheEditedSizeIntoTheSerialWindow)
{
    const std::vector<std::string> passes = passesInRunFolder(app::verification::openingSizeEditorChecks, 1);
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
    EXPECT_EQ(passes, expected);
}

TEST(WindowSizeImportChecks, ResizeLockChecksFollowEachImportedPolicyIntoItsWindow)
{
    const std::vector<std::string> passes = passesInRunFolder(app::verification::resizeLockImportChecks, 3);
    std::vector<std::string> expected;
    for (const auto &[name, other, columns] :
         {std::tuple("Fixed", "Free", "80"), std::tuple("Free", "Fixed", "76")}) {
        const std::string session(name);
        expected.insert(
            expected.end(),
            {session + " loads the imported LockSize policy",
             session + " retains its policy through Save, Load and a fresh store read",
             session + " opens at 80\u00D724 with the correct native edge-resize style",
             session + " native resize request leaves the canvas and kernel PTY at " + columns + "\u00D724"});
        if (session == "Fixed")
            expected.insert(expected.end(), {"An explicit 70\u00D720 Apply still works on a locked window",
                                             "Cancel keeps the active resize lock",
                                             "Live Apply unlocks only the running window",
                                             "Live Apply can restore the lock on the same window"});
        expected.push_back("Reusing the " + session + " window for " + other +
                           " applies the new session\u2019s edge-resize policy");
    }
    ASSERT_EQ(passes.size(), 20u) << "14 grid-policy and 6 scale-font sentences";
    const std::vector<std::string> gridPolicy(passes.begin(), passes.begin() + 14);
    EXPECT_EQ(gridPolicy, expected);
    // The scale-font sentences carry the point sizes measured.
    const std::vector<std::string> factors{"0.8", "1.15", "1.0"};
    for (std::size_t index = 0; index < factors.size(); ++index) {
        const std::string &sentence = passes[14 + index];
        EXPECT_TRUE(sentence.starts_with("Scale font at window factor " + factors[index] + ": ")) << sentence;
        EXPECT_TRUE(sentence.ends_with(" pt, retaining the saved font and 80\u00D724 PTY")) << sentence;
    }
    EXPECT_EQ(std::vector(passes.begin() + 17, passes.end()),
              (std::vector<std::string>{"Dragging one edge scales the font and preserves both PTY dimensions",
                                        "Scale font accepts an explicit 60\u00D718 live grid",
                                        "Switching back to grid resizing restores the configured font and "
                                        "resizes the PTY"}));
}

TEST(WindowSizeImportChecks, ZoomChecksFollowTheImportedZoomPolicyBesideASibling)
{
    const std::vector<std::string> passes = passesInRunFolder(app::verification::zoomResizeChecks, 2);
    // The measured checks report their label, then the frame, font and grids they read.
    const std::vector<std::string> starts{
        "Registry review explains Alt-drag",
        "Save and Load restore the imported Zoom policy",
        "Native archive Open frame (",
        "Ordinary AX resize frame (",
        "Width-only AX resize with simulated Alt frame (",
        "Release Alt at same frame frame (",
        "Ordinary AX resize after scaling frame (",
        "AppKit performZoom (display frames) frame (",
        "AppKit performZoom restore (display frames) frame (",
        "Cancel policy edit frame (",
        "Simulated full-screen entry with Alt held frame (",
        "Simulated full-screen exit and subsequent Alt availability frame (",
        "Exact grid Apply after scaling frame (",
        "Apply ordinary grid policy to original terminal frame (",
        "Live Apply restores Zoom only on its owner and preserves the sibling frame and kernel grid",
        "A sibling ordinary-policy terminal resizes its PTY even with simulated Alt",
        "Runtime scaling leaves the saved Zoom policy and configured font intact",
    };
    ASSERT_EQ(passes.size(), starts.size());
    for (std::size_t index = 0; index < starts.size(); ++index)
        EXPECT_TRUE(passes[index].starts_with(starts[index])) << passes[index];
    EXPECT_TRUE(passes[2].ends_with(" pt, canvas 80\u00D724, kernel 80\u00D724")) << passes[2];
    EXPECT_TRUE(passes[3].ends_with(" pt, canvas 76\u00D722, kernel 76\u00D722")) << passes[3];
}

} // namespace
