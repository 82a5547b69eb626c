/*
 * The "selection-clipboard" snapshot suite: both clipboard-shortcut modes "selection" through
 * Save, Load, a reload, the sessions archive, a Local Terminal, a live Cancel, Apply and Apply
 * back and a captured Restart, the terminal's private selection clipboard kept by the live edits,
 * empty after the Restart and absent from the archive; the Copy page in both appearances; two
 * terminals' private clipboards pasted as exact bracketed bytes and never shared, the ended
 * guard; a selection paste over a queued 2 MiB paste. No step may reach the system clipboard.
 */
#include "app/application/app_model.h"
#include "app/session/input_limits.h"
#include "app/session/terminal_screen_view.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/captured_restart.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/clipboard/shortcut_clipboard_steps.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

#include "kit/records/connection_profile.h"
#include "kit/records/session_archive.h"

#include <QPointer>
#include <QWidget>

namespace app::verification {

namespace {

using kit::ClipboardShortcutMode;

// The three bracketed pastes terminal A reads: "café" twice, then "PRIVATE_UPDATE".
const std::string bracketedCafe = "\x1b[200~caf\xc3\xa9\x1b[201~";
const std::string expectedA = bracketedCafe + bracketedCafe + "\x1b[200~PRIVATE_UPDATE\x1b[201~";

kit::TerminalOptions selectionOptions()
{
    kit::TerminalOptions options;
    options.controlShiftClipboardMode = ClipboardShortcutMode::selection;
    options.insertClipboardMode = ClipboardShortcutMode::selection;
    return options;
}

// The private clipboard, read as verification code may: bounded, with no refusal reported.
std::string privateClipboard(const TerminalSession &session)
{
    const std::optional<std::string> text = session.screen().localSelection(InputLimits::selection);
    require(text.has_value(), "Selection clipboard exceeded bounds");
    return *text;
}

const std::string_view selectionNotExited = "Selection clipboard fixture did not exit: ";

Task<> selectionWait(TerminalSession &session)
{
    Task<> waiting = waitForFixtureExitReporting(session, std::string(selectionNotExited));
    co_await waiting;
}

kit::ConnectionProfile savedProfile()
{
    kit::ConnectionProfile profile("Private clipboard", kit::ConnectionKind::ssh,
                                   "private-clipboard.example.invalid", std::nullopt, "", "", 9600);
    profile.setTerminalOptions(selectionOptions());
    return profile;
}

// The Local Terminal S through a live Cancel, an Apply and an Apply back with its private
// clipboard kept, then its Restart R with the mode S captured and an empty clipboard.
Task<> selectionLiveRoads(AppModel &model)
{
    const kit::TerminalOptions options = selectionOptions();
    model.localTerminal();
    const QPointer<TerminalSession> local = model.session();
    require(local && local->options() == options, "Selection clipboard Local Terminal lost mode");
    local->feed("PRIVATE_RESTART\r\n");
    selectWordAtColumnOne(*local, 0);
    require(privateClipboard(*local) == "PRIVATE_RESTART", "Selection lifecycle fixture failed");

    model.changeSettings();
    setDraftControlShiftMode(model, ClipboardShortcutMode::system);
    model.cancelConfiguration();
    require(local && local->options() == options, "Selection live Cancel changed modes");

    model.changeSettings();
    setDraftControlShiftMode(model, ClipboardShortcutMode::none);
    model.applySettings();
    require(local && local->options().controlShiftClipboardMode == ClipboardShortcutMode::none &&
                privateClipboard(*local) == "PRIVATE_RESTART",
            "Live settings erased local clipboard");

    model.changeSettings();
    updateDraftOptions(model, [&options](kit::TerminalOptions &draft) { draft = options; });
    model.applySettings();
    require(local && model.session() == local.data() && local->isRunning() &&
                privateClipboard(*local) == "PRIVATE_RESTART",
            "Selection Apply replaced terminal/clipboard");

    setDraftControlShiftMode(model, ClipboardShortcutMode::terminal);
    Task<TerminalSession *> restart = restartCaptured(
        model, local, selectionWait,
        [&options](const TerminalSession &restarted) {
            return restarted.options() == options && privateClipboard(restarted).empty();
        },
        "Restart failed to retain mode or inherited clipboard contents");
    co_await restart;
}

Task<> selectionPersistence(AppModel &model)
{
    require(survivesSaveLoadReload(model, savedProfile()) && survivesArchive(model.connections()),
            "Selection mode Save/Load/reload/archive failed");
    Task<> live = selectionLiveRoads(model);
    co_await live;
    require(!containsText(kit::SessionArchive(model.connections()).encoded(), "PRIVATE_RESTART"),
            "Selection contents entered session archive");
    printLine(
        "PASS selection mode persistence/Local Terminal/live Cancel/Apply and captured Restart; clipboard "
        "survives live changes but starts empty on Restart and is absent from archives");
}

const std::string_view chordNotTaken = "Selection shortcut not consumed by native key routing";

const FixtureRefusals selectionRefusals{"Private clipboard fixture not ready",
                                        "Private clipboard canvas cannot focus"};

// A shown byte-echo fixture that reads `count` bytes, its system clipboard calls counted.
Task<CountedFixture> showByteEcho(AppModel &model, SystemClipboardCalls &calls, std::string marker, int count,
                                  std::string title)
{
    Task<CountedFixture> showing = showCountedFixture(
        model, calls, selectionOptions(),
        fixtureRequest(model, "/bin/sh", {"-c", byteEchoCommand(marker, count)}, std::move(title)), marker,
        selectionRefusals);
    co_return co_await showing;
}

Task<> twoTerminalPastes(AppModel &model, SystemClipboardCalls &calls)
{
    Task<CountedFixture> showingA =
        showByteEcho(model, calls, "SELECTION_READY", int(expectedA.size()), "Private selection A");
    const CountedFixture shownA = co_await showingA;
    TerminalSession &a = *shownA.session;
    QWidget &windowA = *shownA.view.window;
    a.feed("caf\xc3\xa9\r\nPRIVATE_UPDATE\r\n\x1b[?2004h");
    selectWordAtColumnOne(a, 1);
    require(privateClipboard(a) == "caf\xc3\xa9", "Unicode local selection fixture failed");

    Task<CountedFixture> showingB = showByteEcho(model, calls, "EMPTY_READY", 1, "Private selection B");
    const CountedFixture shownB = co_await showingB;
    TerminalSession &b = *shownB.session;
    QWidget &windowB = *shownB.view.window;
    sendTakenChord(windowB, controlShiftChord(keyCode::v), chordNotTaken);
    sendTakenChord(windowB, shiftInsertChord(), chordNotTaken);
    require(privateClipboard(b).empty() && privateClipboard(a) == "caf\xc3\xa9",
            "Selection clipboard leaked across terminals");
    sendKeyDown(windowB, characterEvent(U'Z'));
    Task<> endedB = selectionWait(b);
    co_await endedB;
    require(echoedBytes(engineText(b), "EMPTY_READY") == std::vector{90},
            "Empty private clipboard pasted data");

    focusView(windowA, *shownA.view.canvas);
    for (const KeyEvent &chord :
         {controlShiftChord(keyCode::c), controlInsertChord(), controlShiftChord(keyCode::v)})
        sendTakenChord(windowA, chord, chordNotTaken);
    Task<> firstPaste = untilInputSent(a, pasteSentWait);
    co_await firstPaste;
    sendTakenChord(windowA, shiftInsertChord(), chordNotTaken);
    Task<> secondPaste = untilInputSent(a, pasteSentWait);
    co_await secondPaste;

    selectWordAtColumnOne(a, 2);
    a.copy(true);
    require(privateClipboard(a) == "PRIVATE_UPDATE", "Selection update/Copy All independence failed");
    sendTakenChord(windowA, controlShiftChord(keyCode::v), chordNotTaken);
    Task<> endedA = selectionWait(a);
    co_await endedA;
    const std::vector<int> received = echoedBytes(engineText(a), "SELECTION_READY");
    require(received == byteValues(expectedA) && calls.none(),
            "Private selection raw bytes or callback isolation failed: " + numberList(received));

    sendTakenChord(windowA, controlShiftChord(keyCode::v), chordNotTaken);
    require(a.engineOutputBytes() == 0 && calls.none(), "Ended selection paste produced activity");
    printLine("PASS native Unicode C/V and Insert selection paste/update/Copy All independence, two-terminal "
              "empty/isolation and ended guards; exact bracketed PTY bytes, no system clipboard callbacks");
}

Task<> selectionOverQueuedPaste(AppModel &model, SystemClipboardCalls &calls)
{
    QueuedPasteCheck check{
        .options = selectionOptions(),
        .prefix = "SELECTION",
        .title = "Private paste queue",
        .chords = {controlShiftChord(keyCode::v)},
        .refusals = selectionRefusals,
        .notTaken = std::string(chordNotTaken),
        .unguarded = "Local clipboard paste bypassed the overlap guard",
        .damaged = "Private paste interleaved or read system clipboard",
        .notExited = std::string(selectionNotExited),
    };
    Task<> queued = shortcutPasteOverQueuedPaste(model, calls, std::move(check));
    co_await queued;
    printLine(
        "PASS selection paste obeys existing queue rejection and preserves full 2-MiB bracketed payload; "
        "clipboard contents remain private");
}

Task<> selectionClipboardRun(AppModel &model, std::string directory)
{
    Task<> persistence = selectionPersistence(model);
    co_await persistence;

    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Window/Selection/Copy");
    model.setDraft(savedProfile());
    Task<> captures = captureAppearancePair(model.configurationWindow(), directory, "selection-clipboard");
    co_await captures;

    // Held until the process ends: the sessions' counting callbacks point into it.
    static auto *const calls = new SystemClipboardCalls{"SYSTEM_WRONG"};
    Task<> pastes = twoTerminalPastes(model, *calls);
    co_await pastes;
    Task<> queue = selectionOverQueuedPaste(model, *calls);
    co_await queue;
    model.disconnectAll();
}

} // namespace

Task<> selectionClipboardSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded = concludeSnapshotScenario(model, selectionClipboardRun(model, directory),
                                                "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
