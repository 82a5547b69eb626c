/*
 * The scrollbar appearance snapshots, "left-scrollbar-ui" with the Window settings page and
 * "left-scrollbar-terminal-ui" without it: four scrollbar variants, each a child-less terminal
 * preview of fed text, light then dark. The settings leave the configuration window's frame as it
 * was, and the preview's knob style follows the terminal's background, never the appearance.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/windowbehaviour/scrollbar_control.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace app::verification {

namespace {

constexpr const char *contrastFailure = "Native scrollbar contrast style disagrees with terminal background";
constexpr int darkKnobs = 1;
constexpr int lightKnobs = 2;

struct ScrollbarVariant {
    const char *name;
    bool onLeft;
    bool shown;
    bool whiteBackground;
};

constexpr std::array<ScrollbarVariant, 4> variants{{
    {"right", false, true, false},
    {"left", true, true, false},
    {"hidden-left", true, false, false},
    {"left-white", true, true, true},
}};

void setDraftScrollbar(AppModel &model, const ScrollbarVariant &variant)
{
    model.updateDraft([&variant](kit::ConnectionProfile &draft) {
        kit::TerminalOptions options = draft.terminalOptions();
        options.scrollbarOnLeft = variant.onLeft;
        draft.setTerminalOptions(options);
    });
    model.updateDraft([&variant](kit::ConnectionProfile &draft) {
        kit::TerminalOptions options = draft.terminalOptions();
        options.setFlag(kit::TerminalFlag::scrollbar, variant.shown);
        draft.setTerminalOptions(options);
    });
}

kit::TerminalOptions previewOptions(const AppModel &model, const ScrollbarVariant &variant)
{
    kit::TerminalOptions options = model.draft().terminalOptions();
    options.font = kit::TerminalFont{"Menlo-Regular", 18};
    if (variant.whiteBackground) {
        options.colours[0] = 0x202020; // Default Foreground
        options.colours[1] = 0x000000; // Default Bold Foreground
        options.colours[2] = 0xF0F0F0; // Default Background
    }
    return options;
}

std::string previewText()
{
    std::string text;
    for (int line = 0; line < 100; ++line)
        text += "Scrollbar layout preview (no connection): " + std::to_string(line) + "\r\n";
    return text + "\x1b[1;31mBold Unicode \xce\xbb\x1b[0m\r\n";
}

std::optional<QRect> configurationFrame(const AppModel &model)
{
    const QWidget *window = model.configurationWindow();
    return window ? std::optional<QRect>(window->frameGeometry()) : std::nullopt;
}

Task<> captureSettings(AppModel &model, const std::string &directory, const ScrollbarVariant &variant,
                       const std::optional<QRect> &initialFrame)
{
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> capturing = capture(
            snapshotImagePath(directory, std::string("scrollbar-options-") + variant.name, appearance),
            model.configurationWindow(), false);
        co_await capturing;
        require(configurationFrame(model) == initialFrame, "Scrollbar setting resized Configuration");
    }
}

// A preview window that never gets a child, captured in both appearances, its knob style
// checked after each capture; then closed.
Task<> capturePreview(AppModel &model, const std::string &directory, const ScrollbarVariant &variant)
{
    auto owned = std::make_unique<TerminalSession>(previewOptions(model, variant));
    TerminalSession &session = *owned;
    model.replace(std::move(owned), nullptr);
    session.feed(previewText());
    const int expected = variant.whiteBackground ? darkKnobs : lightKnobs;
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        QWidget *window = model.terminalController()->window();
        Task<> capturing = capture(
            snapshotImagePath(directory, std::string("scrollbar-terminal-") + variant.name, appearance),
            window, false);
        co_await capturing;
        TerminalCanvas *canvas = findCanvas(model.terminalController()->window(), &session);
        require(canvas != nullptr, contrastFailure);
        require(knobStyleNumber(scrollbarControl(*canvas)) == expected, contrastFailure);
    }
    if (const TerminalWindowController *controller = model.terminalController())
        controller->window()->close();
}

Task<> scrollbarAppearances(AppModel &model, std::string directory, bool includeSettings)
{
    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Window");
    const std::optional<QRect> initialFrame = configurationFrame(model);
    for (const ScrollbarVariant &variant : variants) {
        setDraftScrollbar(model, variant);
        if (includeSettings && !variant.whiteBackground) {
            Task<> settings = captureSettings(model, directory, variant, initialFrame);
            co_await settings;
        }
        Task<> preview = capturePreview(model, directory, variant);
        co_await preview;
        model.showConfiguration(false);
        model.setCategory("Window");
    }
    printLine(
        "PASS read-only scrollbar appearances preserve fixed Configuration; static terminal previews, no "
        "active interaction certification");
}

} // namespace

Task<> leftScrollbarSnapshots(AppModel &model, const std::string &directory, bool includeSettings)
{
    co_await concludeSnapshotScenario(model, scrollbarAppearances(model, directory, includeSettings),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
