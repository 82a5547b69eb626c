/*
 * The "named-clipboard" snapshot suite: both clipboard-shortcut modes "named" with their names
 * through Save, Load, a reload, the sessions archive, a Local Terminal on the process-wide bank,
 * a live Cancel, a renaming Apply that copies nothing, an Apply back and a captured Restart; the
 * Copy page valid and with a blank name refused, both in two appearances, the frame unchanged;
 * named copy and paste across two terminals as exact bracketed bytes, case-sensitive and missing
 * names; an ended source's copy, its closed window and fresh banks; names saved without
 * contents; the 32-name limit; a named copy and paste over a queued 2 MiB paste. No step may
 * reach the system clipboard.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/named_clipboards.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/captured_restart.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/clipboard/shortcut_clipboard_steps.h"
#include "app/verification/core/configuration_frame.h"
#include "app/verification/core/draft_options.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"
#include "kit/records/session_archive.h"

#include <QPointer>
#include <QWidget>

namespace app::verification {

namespace {

using kit::ClipboardShortcutMode;

const std::string teamNotes = "Team notes";
const std::string cafe = "caf\xc3\xa9";
// What the target reads: "café" from "Team notes", then "OTHER_TEXT" from "Other".
const std::string expectedTarget = "\x1b[200~" + cafe + "\x1b[201~\x1b[200~OTHER_TEXT\x1b[201~";
const std::string_view chordNotTaken = "Named shortcut was not consumed by terminal routing";

kit::TerminalOptions namedOptions()
{
    kit::TerminalOptions options;
    options.controlShiftClipboardMode = ClipboardShortcutMode::named;
    options.insertClipboardMode = ClipboardShortcutMode::named;
    options.controlShiftClipboardName = teamNotes;
    options.insertClipboardName = "Other";
    return options;
}

kit::ConnectionProfile savedProfile()
{
    kit::ConnectionProfile profile("Named clipboard", kit::ConnectionKind::ssh,
                                   "named-clipboard.example.invalid", std::nullopt, "", "", 9600);
    profile.setTerminalOptions(namedOptions());
    return profile;
}

void setDraftName(AppModel &model, std::string name)
{
    updateDraftOptions(model,
                       [&name](kit::TerminalOptions &options) { options.controlShiftClipboardName = name; });
}

std::optional<std::string> namedText(const TerminalSession &session, std::string_view name)
{
    return session.namedClipboards->bank.read(name);
}

const std::string_view namedNotExited = "Named clipboard fixture did not exit: ";
const FixtureRefusals namedRefusals{"Named clipboard fixture not ready", "Named canvas cannot focus"};

Task<> namedWait(TerminalSession &session)
{
    Task<> waiting = waitForFixtureExitReporting(session, std::string(namedNotExited));
    co_await waiting;
}

// The Local Terminal S through a live Cancel, a renaming Apply and an Apply back, then its
// Restart R with the names S captured; the shared contents S copied stay throughout. Answers R.
Task<TerminalSession *> namedLiveRoads(AppModel &model)
{
    const kit::TerminalOptions options = namedOptions();
    model.localTerminal();
    const QPointer<TerminalSession> local = model.session();
    require(local && local->options() == options && local->namedClipboards == &NamedClipboards::shared(),
            "Named Local Terminal lost modes or process bank");
    local->feed("NAMED_PERSISTENT\r\n");
    selectWordAtColumnOne(*local, 0);
    local->copyToNamedClipboard(teamNotes);

    model.changeSettings();
    setDraftName(model, "Draft");
    model.cancelConfiguration();
    require(local && local->options() == options, "Named live Cancel changed name");

    model.changeSettings();
    setDraftName(model, "Different");
    model.applySettings();
    require(local && local->options().controlShiftClipboardName == "Different" &&
                !namedText(*local, "Different"),
            "Name edit copied contents implicitly");

    model.changeSettings();
    updateDraftOptions(model, [&options](kit::TerminalOptions &draft) { draft = options; });
    model.applySettings();
    require(local && model.session() == local.data() && local->isRunning() &&
                namedText(*local, teamNotes) == "NAMED_PERSISTENT",
            "Named Apply replaced child or contents");

    setDraftName(model, "Unrelated draft");
    Task<TerminalSession *> restart = restartCaptured(
        model, local, namedWait,
        [&options](const TerminalSession &restarted) {
            return restarted.options() == options && namedText(restarted, teamNotes) == "NAMED_PERSISTENT";
        },
        "Named Restart lost captured name/process-shared contents");
    co_return co_await restart;
}

// The Copy page valid, then with the blank name a Local Terminal refused, each in light and dark.
Task<> namedPageCaptures(AppModel &model, std::string directory, const TerminalSession *restarted)
{
    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Window/Selection/Copy");
    model.setDraft(savedProfile());
    const std::vector<kit::ConnectionProfile> saved = model.connections();
    const ConfigurationFrame frame = ConfigurationFrame::of(model);
    for (const bool invalid : {false, true}) {
        model.setDraft(savedProfile());
        if (invalid) {
            setDraftName(model, "");
            model.localTerminal();
            require(model.connectionError() && model.connections() == saved && model.session() == restarted,
                    "Blank named target bypassed validation");
        } else {
            model.setConnectionError(std::nullopt);
        }
        const std::string stem = invalid ? "named-invalid" : "named-ready";
        for (const Appearance appearance : snapshotPasses) {
            setApplicationAppearance(appearance);
            Task<> captured =
                capture(snapshotImagePath(directory, stem, appearance), model.configurationWindow(), false);
            co_await captured;
            require(frame.unchanged(model), "Named fields resized Configuration");
        }
    }
}

// A fixture under the named options, its system clipboard calls counted.
Task<CountedFixture> showCountedFixture(AppModel &model, SystemClipboardCalls &calls, LaunchRequest request,
                                        std::string marker)
{
    Task<CountedFixture> showing = showCountedFixture(model, calls, namedOptions(), std::move(request),
                                                      std::move(marker), namedRefusals);
    co_return co_await showing;
}

void reconfigureName(TerminalSession &session, std::string name)
{
    kit::TerminalOptions options = namedOptions();
    options.controlShiftClipboardName = std::move(name);
    session.reconfigure(options);
}

// Copies in the source, pastes in the target under the case variant, a missing name and the two
// filled ones: 39 exact bytes. Both children end.
Task<> crossTerminalPastes(const CountedFixture &source, const CountedFixture &target)
{
    TerminalSession &from = *source.session;
    from.feed(cafe + "\r\nOTHER_TEXT\r\n");
    selectWordAtColumnOne(from, 1);
    sendTakenChord(*source.view.window, controlShiftChord(keyCode::c), chordNotTaken);
    selectWordAtColumnOne(from, 2);
    sendTakenChord(*source.view.window, controlInsertChord(), chordNotTaken);
    require(namedText(from, teamNotes) == cafe && namedText(from, "Other") == "OTHER_TEXT",
            "Independent named copy targets failed");

    TerminalSession &to = *target.session;
    QWidget &window = *target.view.window;
    reconfigureName(to, "team notes");
    to.feed("\x1b[?2004h");
    sendTakenChord(window, controlShiftChord(keyCode::v), chordNotTaken);
    reconfigureName(to, "Missing");
    sendTakenChord(window, controlShiftChord(keyCode::v), chordNotTaken);
    reconfigureName(to, teamNotes);
    sendTakenChord(window, controlShiftChord(keyCode::v), chordNotTaken);
    Task<> sent = untilInputSent(to, pasteSentWait);
    co_await sent;
    sendTakenChord(window, shiftInsertChord(), chordNotTaken);
    Task<> targetEnded = namedWait(to);
    co_await targetEnded;
}

// Copy in the ended source, its window closed, a copy with nothing selected and a new bank;
// then a paste in the ended target.
void endedSessionsAndBanks(const CountedFixture &source, const CountedFixture &target,
                           QPointer<QWidget> sourceWindow, const SystemClipboardCalls &calls)
{
    TerminalSession &from = *source.session;
    from.feed("\r\nENDED_VALUE\r\n");
    selectWordAtColumnOne(from, 4);
    sendTakenChord(*source.view.window, controlShiftChord(keyCode::c), chordNotTaken);
    require(namedText(from, teamNotes) == "ENDED_VALUE", "Ended named copy failed");

    if (sourceWindow)
        sourceWindow->close();
    require(namedText(*target.session, teamNotes) == "ENDED_VALUE",
            "Closing source erased shared named buffer");

    TerminalSession unlaunched(namedOptions());
    unlaunched.copyToNamedClipboard(teamNotes);
    const NamedClipboards fresh;
    require(namedText(unlaunched, teamNotes) == "ENDED_VALUE" && !fresh.bank.read(teamNotes),
            "Empty copy erased data or fresh process bank inherited contents");

    sendTakenChord(*target.view.window, controlShiftChord(keyCode::v), chordNotTaken);
    require(target.session->engineOutputBytes() == 0 && calls.none(), "Ended named paste generated activity");
}

void namesWithoutContents(const AppModel &model)
{
    const std::string archive = kit::SessionArchive(model.connections()).encoded();
    require(containsText(archive, teamNotes) && !containsText(archive, "NAMED_PERSISTENT") &&
                !containsText(archive, "ENDED_VALUE"),
            "Named contents entered metadata");
}

// A full bank of its own given to the source, whose copy to a 33rd name is refused visibly.
void namedCapacity(TerminalSession &source)
{
    NamedClipboards &full = privateNamedClipboards(source);
    for (int index = 0; index < 32; ++index)
        full.bank.write("seed", "N" + std::to_string(index));
    source.copyToNamedClipboard("Overflow");
    const std::optional<std::string> &refusal = source.inputError();
    require(refusal && containsText(*refusal, "32 named") && full.bank.read("N0") == "seed" &&
                !full.bank.read("Overflow"),
            "Named capacity failure lost data or stayed invisible");
    printLine("PASS native named-capacity failure is visible and preserves all existing targets");
}

Task<> namedOverQueuedPaste(AppModel &model, SystemClipboardCalls &calls)
{
    QueuedPasteCheck check{
        .options = namedOptions(),
        .prefix = "NAMED",
        .title = "Named paste queue",
        .chords = {controlShiftChord(keyCode::c), controlShiftChord(keyCode::v)},
        .refusals = namedRefusals,
        .notTaken = std::string(chordNotTaken),
        .unguarded = "Named paste bypassed overlap protection",
        .damaged = "Named copy cancelled or paste interleaved queued data",
        .notExited = std::string(namedNotExited),
    };
    Task<> queued = shortcutPasteOverQueuedPaste(model, calls, std::move(check));
    co_await queued;
    printLine(
        "PASS named copy does not cancel queued input; named paste obeys overlap guard and preserves exact "
        "2-MiB bracketed payload");
}

Task<> namedClipboardRun(AppModel &model, std::string directory)
{
    require(survivesSaveLoadReload(model, savedProfile()) && survivesArchive(model.connections()),
            "Named mode/name Save/Load/reload/archive failed");
    Task<TerminalSession *> live = namedLiveRoads(model);
    const TerminalSession *restarted = co_await live;
    printLine(
        "PASS named mode/name persistence, live Cancel/Apply and captured Restart; existing shared contents "
        "survive and name edits do not copy");
    Task<> captures = namedPageCaptures(model, directory, restarted);
    co_await captures;

    // Held until the process ends: the sessions' counting callbacks point into it.
    static auto *const calls = new SystemClipboardCalls{"WRONG_SYSTEM"};
    Task<CountedFixture> showingSource = showCountedFixture(
        model, *calls,
        fixtureRequest(model, "/bin/sh", {"-c", "printf 'NAMED_SOURCE_READY\\r\\n'; sleep 1"},
                       "Named source"),
        "NAMED_SOURCE_READY");
    const CountedFixture source = co_await showingSource;
    const TerminalWindowController *controller = model.terminalController();
    const QPointer<QWidget> sourceWindow = controller ? controller->window() : nullptr;
    Task<CountedFixture> showingTarget = showCountedFixture(
        model, *calls,
        fixtureRequest(model, "/bin/sh",
                       {"-c", byteEchoCommand("NAMED_TARGET_READY", int(expectedTarget.size()))},
                       "Named target"),
        "NAMED_TARGET_READY");
    const CountedFixture target = co_await showingTarget;
    Task<> pastes = crossTerminalPastes(source, target);
    co_await pastes;
    const std::vector<int> received = echoedBytes(engineText(*target.session), "NAMED_TARGET_READY");
    require(received == byteValues(expectedTarget) && calls->none(),
            "Cross-terminal named bytes/empty/case/system isolation failed");
    Task<> sourceEnded = namedWait(*source.session);
    co_await sourceEnded;

    endedSessionsAndBanks(source, target, sourceWindow, *calls);
    namesWithoutContents(model);
    printLine(
        "PASS cross-terminal explicit named copy/paste, separate/case-sensitive/missing targets, Unicode "
        "bracketed bytes, ended copy/paste and source-close lifetime; names saved but contents absent; zero "
        "system callbacks");
    namedCapacity(*source.session);
    Task<> queue = namedOverQueuedPaste(model, *calls);
    co_await queue;
    model.disconnectAll();
}

} // namespace

Task<> namedClipboardSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, namedClipboardRun(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
