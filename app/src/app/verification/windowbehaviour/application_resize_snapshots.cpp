/*
 * The "application-resize" snapshot suite (core/suite_entries.h): the Terminal/Features page of a
 * fresh draft with the application-request block on, then off, in the light and then the dark
 * appearance, each capture with focus.
 */
#include "app/application/app_model.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"

#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::chrono::milliseconds resizeSettle = 250ms;

struct BlockState {
    bool blocked;
    const char *stem;
};

constexpr BlockState states[] = {
    {true, "application-resize-blocked"},
    {false, "application-resize-allowed"},
};

} // namespace

Task<> applicationResizeSnapshots(AppModel &model, const std::string &directory, bool)
{
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        model.showConfiguration(true);
        model.setCategory("Terminal/Features");
        for (const BlockState &state : states) {
            updateDraftOptions(model, requestBlock(state.blocked));
            co_await pause(resizeSettle);
            Task<> captured = capture(snapshotImagePath(directory, state.stem, appearance),
                                      model.configurationWindow(), true);
            co_await captured;
        }
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
