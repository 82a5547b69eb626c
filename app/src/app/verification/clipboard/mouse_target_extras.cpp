/*
 * The "mouse-target-extras" snapshot suite: an empty selection target pastes nothing and never
 * falls back to the system clipboard; a draft whose three clipboard actions all use named
 * clipboards shows the Copy page at its top and with the last name field, the Insert one,
 * scrolled into view, in both appearances, the window's frame unchanged.
 */
#include "app/verification/clipboard/mouse_target_extras.h"

#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/mouse_target_checks.h"
#include "app/verification/core/configuration_frame.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/transport_views.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/records/connection_profile.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

#include <memory>

namespace app::verification {

namespace {

using kit::ClipboardShortcutMode;
using kit::MousePasteTarget;

const std::string emptyTargetMarker = "EMPTY_MOUSE_READY";

Task<> emptySelectionPastesNothing(AppModel &model)
{
    kit::TerminalOptions options;
    options.mousePasteTarget = MousePasteTarget::selection;
    options.setMouseButtonPreset(kit::MouseButtonPreset::compromise);
    TerminalSession &session =
        showFixture(model, options,
                    fixtureRequest(model, "/bin/sh", {"-c", byteEchoCommand(emptyTargetMarker, 1)},
                                   "Empty mouse target"));
    Task<FixtureView> lookup = mouseTargetCanvas(model, session, emptyTargetMarker);
    const FixtureView view = co_await lookup;
    const auto reads = std::make_shared<long long>(0);
    session.clipboardReader = [reads]() -> std::optional<std::string> {
        ++*reads;
        return std::string("WRONG");
    };
    mousePresetClick(*view.canvas, *view.window, 3, 2, 1, Qt::NoModifier);
    session.input("Q");
    co_await mousePresetWait(session);
    require(echoedBytes(session.copy(true), emptyTargetMarker) == std::vector<int>{'Q'} && *reads == 0,
            "Running empty selection mouse paste used fallback or sent bytes");
    printLine("PASS running empty selection mouse target queues nothing and never reads system clipboard");
}

kit::ConnectionProfile allNamedProfile()
{
    kit::ConnectionProfile profile("All named targets", kit::ConnectionKind::ssh, "all-named.example.invalid",
                                   std::nullopt, "", "", 9600);
    kit::TerminalOptions options = profile.terminalOptions();
    options.mousePasteTarget = MousePasteTarget::named;
    options.mousePasteName = "Mouse notes";
    options.controlShiftClipboardMode = ClipboardShortcutMode::named;
    options.controlShiftClipboardName = "CV notes";
    options.insertClipboardMode = ClipboardShortcutMode::named;
    options.insertClipboardName = "Insert notes";
    profile.setTerminalOptions(options);
    return profile;
}

// The scroll area that holds the field asked to show it.
void scrollIntoView(QLineEdit &field)
{
    for (QWidget *above = field.parentWidget(); above; above = above->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(above)) {
            area->ensureWidgetVisible(&field);
            return;
        }
}

Task<> allNamedFieldsReachable(AppModel &model, const std::string &directory)
{
    model.showConfiguration(false);
    model.setCategory("Window/Selection/Copy");
    model.setDraft(allNamedProfile());
    makeSnapshotFolder(directory);
    const ConfigurationFrame frame = ConfigurationFrame::of(model);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> top = capture(snapshotImagePath(directory, "mouse-all-named", appearance),
                             model.configurationWindow(), false);
        co_await top;
        const QPointer<QLineEdit> insert = findInsert(model.configurationWindow());
        require(insert != nullptr, "Named Insert field not mounted");
        scrollIntoView(*insert);
        Task<> bottom = capture(snapshotImagePath(directory, "mouse-all-named-bottom", appearance),
                                model.configurationWindow(), false);
        co_await bottom;
        require(frame.unchanged(model) && insert && insert->visibleRegion().boundingRect().height() > 0,
                "All named targets resized window or left Insert field unreachable");
    }
    printLine("PASS all three named fields remain reachable through native scrolling without Configuration "
              "resizing");
}

Task<> mouseTargetExtraRun(AppModel &model, std::string directory)
{
    Task<> empty = emptySelectionPastesNothing(model);
    co_await empty;
    Task<> named = allNamedFieldsReachable(model, directory);
    co_await named;
    model.disconnectAll();
}

} // namespace

QLineEdit *findInsert(QWidget *root)
{
    for (QLineEdit *field : transportViews<QLineEdit>(root))
        if (field->text() == QStringLiteral("Insert notes"))
            return field;
    return nullptr;
}

Task<> mouseTargetExtraSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, mouseTargetExtraRun(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
