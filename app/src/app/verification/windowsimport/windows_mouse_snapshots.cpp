/*
 * The "windows-mouse" and "windows-mousepaste" snapshot suites: the shared import flow of their
 * export (mouse_import_flow.h), then each imported preset on the Selection page, or each
 * imported paste target on the Copy page, in both appearances with the frame unchanged, followed
 * by the clipboard family's routing checks on the imported options.
 */
#include "app/application/app_model.h"
#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/keep_existing_import.h"
#include "app/verification/windowsimport/mouse_import_flow.h"

#include "kit/base/tabled_enum.h"
#include "kit/records/terminal_choices.h"

#include <array>

namespace app::verification {

namespace {

using kit::MouseButtonPreset;
using kit::MousePasteTarget;

struct ImportedPreset {
    std::string_view name; // of the imported session
    std::string_view word; // the name lower-cased, in the images' names
    MouseButtonPreset preset;
};

constexpr std::array<ImportedPreset, 3> importedPresets{{
    {"Compromise", "compromise", MouseButtonPreset::compromise},
    {"xterm", "xterm", MouseButtonPreset::xterm},
    {"Windows", "windows", MouseButtonPreset::windows},
}};

struct ImportedTarget {
    std::string_view name;
    MousePasteTarget target;
};

constexpr std::array<ImportedTarget, 4> importedTargets{{
    {"Compromise", MousePasteTarget::system},
    {"xterm", MousePasteTarget::selection},
    {"Windows", MousePasteTarget::named},
    {"Default Settings", MousePasteTarget::none},
}};

// The profile's page in both appearances as <prefix><word>-<appearance>.png, the frame compared
// after each capture.
Task<> capturePage(AppModel &model, const std::string &directory, std::string category, std::string prefix,
                   std::string_view word, const kit::ConnectionProfile &profile, const std::string &resized)
{
    Task<> captures = captureDraftStates(model, directory, std::move(category), std::move(prefix),
                                         {{std::string(word), profile}}, {resized, resized});
    co_await captures;
}

Task<> windowsMouseRun(AppModel &model, std::string directory)
{
    Task<Profiles> importing = checkMouseImport(model, mousePresetImport, directory);
    const Profiles imported = co_await importing;
    for (const ImportedPreset &row : importedPresets) {
        const kit::ConnectionProfile *profile = firstNamed(imported, row.name);
        require(profile != nullptr, "Missing imported preset");
        require(profile->terminalOptions().mouseButtonPreset() == row.preset, "Imported mouse enum changed");
        Task<> page = capturePage(model, directory, "Window/Selection", "mouse-import-", row.word, *profile,
                                  "Imported mouse preset resized Configuration");
        co_await page;
        Task<> routing = mousePresetRouting(model, profile->terminalOptions());
        co_await routing;
    }
    model.disconnectAll();
}

Task<> windowsMousePasteRun(AppModel &model, std::string directory)
{
    Task<Profiles> importing = checkMouseImport(model, mousePasteImport, directory);
    const Profiles imported = co_await importing;
    for (const ImportedTarget &row : importedTargets) {
        const kit::ConnectionProfile *profile = firstNamed(imported, row.name);
        require(profile && profile->terminalOptions().mousePasteTarget == row.target,
                "Imported mouse target changed");
        Task<> page =
            capturePage(model, directory, "Window/Selection/Copy", "mousepaste-import-",
                        kit::rawValue(row.target), *profile, "Imported target resized Configuration");
        co_await page;
        for (const MouseButtonPreset preset : {MouseButtonPreset::compromise, MouseButtonPreset::xterm}) {
            Task<> routing = mouseTargetInput(model, row.target, preset, profile->terminalOptions());
            co_await routing;
        }
    }
    model.disconnectAll();
}

} // namespace

Task<> windowsMouseSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, windowsMouseRun(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

Task<> windowsMousePasteSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, windowsMousePasteRun(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
