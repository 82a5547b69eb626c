/*
 * The "full-screen-scrollbar" snapshot suite (core/suite_entries.h): the Window page with the
 * full-screen scrollbar choice on (a left scrollbar that is off in a window) and the
 * Window/Behaviour page with the Alt-Return shortcut on, light then dark, on the draft alone:
 * nothing is saved, applied or opened, and the captures need no focus.
 */
#include "app/application/app_model.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"

#include "kit/records/terminal_options.h"

#include <string>

namespace app::verification {

Task<> fullScreenScrollbarSnapshots(AppModel &model, const std::string &directory, bool)
{
    makeSnapshotFolder(directory);
    model.showConfiguration(false);
    model.setCategory("Window");
    // Three separate changes, each one the configuration window follows.
    updateDraftOptions(model,
                       [](kit::TerminalOptions &o) { o.setFlag(kit::TerminalFlag::scrollbar, false); });
    updateDraftOptions(model, [](kit::TerminalOptions &o) { o.scrollbarOnLeft = true; });
    updateDraftOptions(model, [](kit::TerminalOptions &o) { o.fullScreenScrollbar = true; });
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        model.setCategory("Window");
        Task<> window = capture(snapshotImagePath(directory, "full-screen-scrollbar", appearance),
                                model.configurationWindow(), false);
        co_await window;
        model.setCategory("Window/Behaviour");
        updateDraftOptions(model, [](kit::TerminalOptions &o) { o.fullScreenOnOptionReturn = true; });
        Task<> behaviour = capture(snapshotImagePath(directory, "option-return-full-screen", appearance),
                                   model.configurationWindow(), false);
        co_await behaviour;
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
