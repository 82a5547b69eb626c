/*
 * The draft states' captures (draft_state_captures.h).
 */
#include "app/verification/core/draft_state_captures.h"

#include "app/application/app_model.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/window_capture_routine.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace app::verification {

Task<> captureDraftStates(AppModel &model, std::string directory, std::string category, std::string prefix,
                          std::vector<DraftState> states, DraftStateRefusals refusals, bool requireFocus,
                          WaitSleep sleep)
{
    model.showConfiguration(false);
    model.setCategory(std::move(category));
    const QPointer<QWidget> window = model.configurationWindow();
    require(window, refusals.missingWindow);
    const QRect frame = window->frameGeometry();
    for (DraftState &state : states) {
        model.setDraft(std::move(state.draft));
        for (const Appearance appearance : snapshotPasses) {
            setApplicationAppearance(appearance);
            Task<> captured = capture(snapshotImagePath(directory, prefix + state.name, appearance), window,
                                      requireFocus, sleep);
            co_await captured;
            require(window && window->frameGeometry() == frame, refusals.resized);
        }
    }
}

namespace {

Task<> draftStateRun(AppModel &model, std::string directory, std::vector<DraftState> states,
                     DraftStateSuite suite)
{
    makeSnapshotFolder(directory);
    Task<> captures =
        captureDraftStates(model, std::move(directory), std::move(suite.category), std::move(suite.prefix),
                           std::move(states), {suite.resized, suite.resized});
    co_await captures;
    printLine(suite.passLine);
}

} // namespace

Task<> draftStateSnapshots(AppModel &model, std::string directory, std::vector<DraftState> states,
                           DraftStateSuite suite)
{
    const std::string closingLine = "SNAPSHOT done " + directory;
    Task<> concluded = concludeSnapshotScenario(
        model, draftStateRun(model, std::move(directory), std::move(states), std::move(suite)), closingLine);
    co_await concluded;
}

} // namespace app::verification
