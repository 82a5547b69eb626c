/*
 * The live-settings scenarios (core/suite_entries.h): Change Settings on a running Local
 * Terminal: Cancel keeps the session and the unsaved draft, only the reconfigurable categories
 * are offered, a bad scrollback is refused, font, title, word class and scrollback are applied
 * in place and the word class removed again, Restart keeps them, an ended session refuses a
 * change, and a raw fixture reads the euro sign typed under CP1252 as the one byte 128. The
 * snapshots picture the live Window/Appearance page, its refused Apply and the terminal after
 * the Apply that took.
 */
#include "app/application/app_model.h"
#include "app/canvas/installed_fonts.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_fonts.h"
#include "app/session/terminal_screen_view.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QFontInfo>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait liveChildWait{40, 50ms};
constexpr std::string_view preservedMarker = "LIVE_SETTINGS_PRESERVED";
constexpr std::string_view encodingReady = "LIVE_ENCODING_READY";
// One byte read raw and printed as a number: the euro sign under CP1252 is 128.
constexpr std::string_view encodingProgram =
    "stty raw -echo; printf 'LIVE_ENCODING_READY\\r\\n'; od -An -tu1 -N1";
constexpr double liveFontSize = 18;
constexpr std::int64_t liveScrollback = 5000;
constexpr std::int64_t letterA = 65;

kit::TerminalFont liveFont(double size = liveFontSize) { return kit::TerminalFont{"Menlo-Regular", size}; }

bool carriesFontOf(const TerminalSession &session, double size)
{
    const std::optional<kit::TerminalFont> &font = session.options().font;
    return font && font->size == size;
}

QWidget *currentTerminalWindow(const AppModel &model)
{
    const TerminalWindowController *controller = model.terminalController();
    return controller ? controller->window() : nullptr;
}

bool drawsLiveFont(const TerminalCanvas &canvas)
{
    const InstalledFont *drawn = InstalledFont::drawing(canvas.regularFont());
    return drawn && drawn->postscriptName == TerminalFonts::installedPostscriptName("Menlo-Regular") &&
           QFontInfo(canvas.regularFont()).pixelSize() == liveFontSize;
}

bool refusedOnEnd(TerminalSession &session)
{
    kit::TerminalOptions options = session.options();
    options.windowTitle = "Should not apply";
    try {
        session.reconfigure(options);
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

// A raw /bin/sh child in no window that prints the value of the one byte it reads after the
// character set became CP1252 and the euro sign was typed.
Task<std::string> typedEuroUnderCP1252(AppModel &model)
{
    const auto session = std::make_unique<TerminalSession>(kit::TerminalOptions());
    session->launch(shellRequest(model, {"-c", std::string(encodingProgram)}, "Live encoding"));
    Task<> ready = waitForEngineText(*session, encodingReady, liveChildWait);
    co_await ready;
    kit::TerminalOptions options = session->options();
    options.remoteEncoding = "CP1252";
    session->reconfigure(options);
    session->input("\u20ac");
    Task<> ended = waitForChildEnd(*session, liveChildWait);
    co_await ended;
    const std::string text = engineText(*session);
    session->stop();
    co_return text;
}

} // namespace

Task<> liveSettingsChecks(AppModel &model, const Check &check)
{
    model.localTerminal();
    const QPointer<TerminalSession> live = model.session();
    require(live, "Missing live settings fixture");
    live->feed(std::string(preservedMarker) + "\r\n");

    model.updateDraft([](kit::ConnectionProfile &draft) { draft.host = "live-settings-unsaved.invalid"; });
    model.setSavedName("Unsaved draft");
    const kit::ConnectionProfile unsaved = model.draft();

    model.changeSettings();
    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.font = liveFont(); });
    model.cancelConfiguration();
    check(live && !live->options().font && model.draft() == unsaved && model.savedName() == "Unsaved draft",
          "Cancel live settings preserves session and unsaved configuration");

    model.changeSettings();
    check(model.categoryAvailable("Session/Logging") && !model.categoryAvailable("Connection/Data") &&
              model.categoryAvailable("Window/Appearance"),
          "live settings exposes only reconfigurable categories");

    updateDraftOptions(
        model, [](kit::TerminalOptions &options) { options.setValue(kit::TerminalValue::savelines, -1); });
    model.applySettings();
    check(model.isReconfiguring() && model.connectionError() && live &&
              live->options().value(kit::TerminalValue::savelines) == 10000,
          "invalid live settings leave engine and process unchanged");

    updateDraftOptions(model, [](kit::TerminalOptions &options) {
        options.setValue(kit::TerminalValue::savelines, liveScrollback);
        options.font = liveFont();
        options.wordClasses[letterA] = 7;
        options.windowTitle = "Live Settings";
    });
    model.applySettings();
    co_await pause(200ms);
    check(live && model.session() == live && live->isRunning() && live->hasChildProcess() &&
              containsText(engineText(*live), preservedMarker),
          "Apply retains terminal output and the existing PTY child");
    check(live && carriesFontOf(*live, liveFontSize) && live->title() == "Live Settings" &&
              live->screen().wordClass(letterA) == 7,
          "live font, title and word class reach the session");
    if (const TerminalCanvas *canvas = findCanvas(currentTerminalWindow(model)))
        check(drawsLiveFont(*canvas), "live saved font updates native renderer");
    else
        check(false, "live font canvas exists");

    model.changeSettings();
    updateDraftOptions(model, [](kit::TerminalOptions &options) { options.wordClasses.clear(); });
    model.applySettings();
    check(live && live->screen().wordClass(letterA) == kit::TerminalOptions().wordClass(letterA),
          "removing a live word-class override restores Morva defaults");

    if (live) {
        live->stop();
        Task<> ended = waitForChildEnd(*live, liveChildWait);
        co_await ended;
    }
    model.reconnect();
    const TerminalSession *restarted = model.session();
    check(restarted && restarted != live && carriesFontOf(*restarted, liveFontSize) &&
              restarted->options().value(kit::TerminalValue::savelines) == liveScrollback,
          "Restart retains applied live settings");
    if (TerminalSession *current = model.session())
        current->stop();

    check(live && refusedOnEnd(*live) && live->options().windowTitle == "Live Settings",
          "ended session refuses live changes");

    Task<std::string> typing = typedEuroUnderCP1252(model);
    const std::vector<std::string> pieces = whitespacePieces(co_await typing);
    check(std::ranges::find(pieces, "128") != pieces.end(),
          "live encoding changes typed bytes through the original raw PTY");
}

Task<> liveSettingsSnapshots(AppModel &model, const std::string &directory, bool)
{
    const auto changeDraftFontSize = [&model](double size) {
        if (model.draft().terminalOptions().font)
            updateDraftOptions(model, [size](kit::TerminalOptions &options) { options.font->size = size; });
    };
    Task<> passes = runAppearancePasses(
        directory, [&model, directory, changeDraftFontSize](Appearance appearance) -> Task<> {
            setApplicationAppearance(appearance);
            model.localTerminal();
            if (TerminalSession *session = model.session())
                session->feed("Live settings preview: terminal output is retained.\r\n");

            model.changeSettings();
            model.setCategory("Window/Appearance");
            updateDraftOptions(model, [](kit::TerminalOptions &options) { options.font = liveFont(); });
            co_await pause(300ms);
            Task<> editing = capture(snapshotImagePath(directory, "change-settings", appearance),
                                     model.configurationWindow(), true);
            co_await editing;

            changeDraftFontSize(100);
            model.applySettings();
            co_await pause(200ms);
            Task<> refused = capture(snapshotImagePath(directory, "change-settings-error", appearance),
                                     model.configurationWindow(), true);
            co_await refused;

            changeDraftFontSize(liveFontSize);
            model.applySettings();
            co_await pause(300ms);
            Task<> applied = capture(snapshotImagePath(directory, "live-terminal", appearance),
                                     currentTerminalWindow(model), true);
            co_await applied;
            if (TerminalSession *session = model.session())
                session->stop();
        });
    co_await passes;
}

} // namespace app::verification
