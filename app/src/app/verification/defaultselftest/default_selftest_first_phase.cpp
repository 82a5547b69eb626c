/*
 * The first phase's steps (default_selftest_first_phase.h), in their fixed order. Each check
 * is one result line; a failed one changes nothing but the count, and no step depends on an
 * earlier check's outcome.
 */
#include "app/verification/defaultselftest/default_selftest_first_phase.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/model/undo_registry.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/defaultselftest/default_selftest_terminal_settings.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

// Names under a reserved documentation domain.
constexpr char firstSampleHost[] = "first.selftest.example";
constexpr char secondSampleHost[] = "second.selftest.example";
constexpr char unsavedSampleHost[] = "unsaved.selftest.example";

constexpr std::string_view keyEventCommand = "printf 'TIDEWELL_PTY_OK\\n'\r";
constexpr std::string_view sizeQuery = "stty size\r";
constexpr std::string_view sleepCommand = "printf 'SLEEP_STARTED\\n'; sleep 30\r";
constexpr std::string_view interruptCommand = "printf 'INTERRUPT_OK\\n'\r";
constexpr std::string_view exitCommand = "exit\r";
// The leading line feed keeps the echo of the typed command from matching.
constexpr std::string_view sleepMarker = "\nSLEEP_STARTED";

constexpr BoundedWait markerWait{40, 50ms};

// The application's main menu: on this platform each window's own bar holds the same menus;
// the configuration window's stands for them.
QMenu *mainMenuItem(AppModel &model, const QString &title)
{
    QWidget *window = model.configurationWindow();
    QMenuBar *bar = window ? window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar)
        return nullptr;
    for (QAction *action : bar->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

int itemsTitled(const QMenu *menu, const QString &title)
{
    if (!menu)
        return 0;
    const QList<QAction *> items = menu->actions();
    return int(std::ranges::count_if(items, [&](QAction *item) { return item->text() == title; }));
}

void applicationShell(AppModel &model, const Check &check)
{
    check(QCoreApplication::applicationName() == QStringLiteral("Kestrune"),
          "Kestrune bundle and executable branding");
    const QWidgetList windows = QApplication::topLevelWidgets();
    check(std::ranges::any_of(windows,
                              [](QWidget *window) {
                                  return window->windowTitle() == QStringLiteral("Kestrune Configuration");
                              }),
          "Kestrune configuration window title");
    check(itemsTitled(mainMenuItem(model, "File"), "Show App Data in the file manager") > 0,
          "File menu exposes the app data folder");
    const QMenu *help = mainMenuItem(model, "Help");
    check(help && itemsTitled(help, "Kestrune Help") == 1,
          "Help menu contains a single Kestrune Help command");
    check(itemsTitled(help, "Support Kestrune") > 0, "Help menu exposes Support Kestrune");
}

void engineCatalogues(const TerminalSession &wordClasses, const Check &check)
{
    check(std::ranges::equal(TerminalScreenView::encodingNames(), kit::TerminalOptions::supportedEncodings),
          "encoding picker catalog matches bundled Morva");
    bool same = true;
    for (int code = 0; code < 128 && same; ++code)
        same = wordClasses.screen().wordClass(code) == kit::TerminalOptions().wordClass(code);
    check(same, "default ASCII classes match Morva");
}

bool holdsID(const AppModel &model, const std::optional<kit::Uuid> &id)
{
    return id && std::ranges::any_of(model.connections(),
                                     [&](const kit::ConnectionProfile &p) { return p.id == *id; });
}

void savedSessions(AppModel &model, std::unique_ptr<AppModel> &reloaded, const Check &check)
{
    const kit::ConnectionProfile loopback("Loopback", kit::ConnectionKind::ssh, "127.0.0.1", 22, "test", "",
                                          9600);
    model.save(loopback);
    reloaded = std::make_unique<AppModel>();
    check(std::ranges::find(reloaded->connections(), loopback) != reloaded->connections().end(),
          "connection survives reload");

    model.setDraft(kit::ConnectionProfile("", kit::ConnectionKind::ssh, firstSampleHost, std::nullopt,
                                          "alice", "", 9600));
    model.setSavedName("Saved test");
    model.saveDraft();
    const std::optional<kit::Uuid> remembered = model.selection();
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.host = secondSampleHost; });
    model.saveDraft();
    const auto named =
        std::ranges::count(model.connections(), std::string("Saved test"), &kit::ConnectionProfile::name);
    check(model.selection() == remembered && named == 1, "Save updates a named session");

    model.updateDraft([](kit::ConnectionProfile &draft) { draft.host = unsavedSampleHost; });
    model.loadSelected();
    check(model.draft().host == secondSampleHost, "Load restores saved settings");

    UndoRegistry undo;
    model.deleteSelected(&undo);
    check(!holdsID(model, remembered), "Delete removes selected session");
    undo.undo();
    check(holdsID(model, remembered), "Delete can be undone");

    model.setDraft(kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", 9600));
    model.setSavedName(AppModel::defaultSettingsName);
    model.saveDraft();
    model.loadSelected();
    check(model.draft().host.empty() && holdsID(model, AppModel::defaultSettingsID),
          "Default Settings can save an empty destination");
}

// The PTY window and view go only with a window closed under the run.
TerminalSession &ptySession(const PtyTest &pty)
{
    if (!pty.session || !pty.window || !pty.view)
        throw kit::ProfileError("No terminal view");
    return *pty.session;
}

// The PTY window made key and front with the PTY view as its focus.
void focusPtyView(const PtyTest &pty)
{
    ptySession(pty);
    focusView(*pty.window, *pty.view);
}

Task<> waitForText(const TerminalSession &session, std::string_view marker)
{
    const std::string wanted(marker);
    const std::function<bool()> printed = [&session, wanted] {
        return containsLine(engineText(session), wanted);
    };
    Task<bool> waiting = waitBounded(markerWait, printed);
    co_await waiting;
}

Task<PtyTest> showPtyTest(AppModel &model)
{
    auto session = std::make_unique<TerminalSession>(kit::TerminalOptions());
    session->launch(shellRequest(model, {"-i"}, "PTY test"));
    PtyTest pty;
    pty.session = session.get();
    model.replace(std::move(session), false);
    co_await pause(300ms);
    TerminalWindowController *controller = model.terminalController();
    pty.window = controller ? controller->window() : nullptr;
    pty.view = pty.window ? findCanvas(pty.window) : nullptr;
    if (!pty.view)
        throw kit::ProfileError("No terminal view");
    co_return pty;
}

Task<> ptyLifecycle(const PtyTest &pty, const Check &check)
{
    TerminalSession &session = ptySession(pty);
    focusPtyView(pty);
    if (!typeText(*pty.window, keyEventCommand))
        throw kit::ProfileError("No terminal view");
    co_await pause(500ms);
    check(containsLine(session.copy(true), "TIDEWELL_PTY_OK"), "native key events reach PTY shell");

    setContentSize(*pty.window, QSize(1200, 760));
    co_await pause(200ms);
    const std::string expectedSize = std::to_string(session.rows()) + " " + std::to_string(session.columns());
    session.input(sizeQuery);
    co_await pause(300ms);
    check(session.copy(true).find(expectedSize) != std::string::npos, "PTY window size propagation");

    session.input(sleepCommand);
    co_await waitForText(session, sleepMarker);
    focusPtyView(pty);
    co_await pause(200ms);

    const KeyEvent controlC{QString(QChar(0x03)), QStringLiteral("c"), modifier::control, keyCode::c, false};
    ptySession(pty);
    pty.view->setFocus(Qt::OtherFocusReason);
    if (!sendKeyDown(*pty.window, controlC))
        throw kit::ProfileError("No terminal view");
    co_await pause(150ms);
    session.input(interruptCommand);
    co_await waitForText(session, "INTERRUPT_OK");
    check(containsLine(session.copy(true), "INTERRUPT_OK"), "Control-C interrupts the child");
}

Task<> normalExit(TerminalSession &session, const Check &check)
{
    session.input(exitCommand);
    Task<> waiting = waitForChildEnd(session, markerWait);
    co_await waiting;
    check(!session.isRunning() && session.state() == "Session ended", "normal exit is detected and reaped");
    if (session.isRunning())
        printLine("PTY transcript: " + session.copy(true));
}

bool controlEventRequested()
{
    const char *suite = std::getenv("APP_SELFTEST_SUITE");
    return suite && std::string_view(suite) == "control-event";
}

Task<> disconnectRounds(const AppModel &model, const Check &check)
{
    for (int round = 0; round < 4; ++round) {
        TerminalSession session{kit::TerminalOptions()};
        session.launch(shellRequest(model, {"-c", "sleep 30"}, "Lifecycle"));
        session.stop();
        co_await pause(150ms);
        check(!session.isRunning() && !session.hasChildProcess() && session.state() == "Disconnected",
              "disconnect closes PTY and reaps child");
    }
}

} // namespace

Task<FirstPhaseEnd> firstPhase(AppModel &model, const Check &check)
{
    applicationShell(model, check);
    const TerminalSession wordClasses{kit::TerminalOptions()};
    engineCatalogues(wordClasses, check);
    std::unique_ptr<AppModel> reloaded;
    savedSessions(model, reloaded, check);

    Task<PtyTest> showing = showPtyTest(model);
    const PtyTest pty = co_await showing;
    Task<> lifecycle = ptyLifecycle(pty, check);
    co_await lifecycle;
    Task<> exiting = normalExit(ptySession(pty), check);
    co_await exiting;
    if (controlEventRequested()) {
        if (pty.session)
            pty.session->stop();
        co_return FirstPhaseEnd::controlEvent;
    }
    Task<> rounds = disconnectRounds(model, check);
    co_await rounds;

    Task<> settings = terminalSettingsChecks(model, check, pty);
    co_await settings;
    co_return FirstPhaseEnd::completed;
}

Task<> firstPhaseChecks(AppModel &model, const Check &check)
{
    Task<FirstPhaseEnd> phase = firstPhase(model, check);
    co_await phase;
}

} // namespace app::verification
