/*
 * A draft's configuration pages in both appearances (configuration_page_captures.h).
 */
#include "app/verification/core/configuration_page_captures.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/window_capture_routine.h"

namespace app::verification {

Task<> captureConfigurationPages(AppModel &model, std::string directory, kit::ConnectionProfile draft,
                                 std::span<const PageCapture> pages, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        model.showConfiguration(true);
        model.setDraft(draft);
        for (const PageCapture &page : pages) {
            if (page.kind)
                model.updateDraft([&page](kit::ConnectionProfile &edited) { edited.kind = *page.kind; });
            model.setCategory(page.category);
            Task<> settled = sleep(page.settle);
            co_await settled;
            Task<> captured = capture(snapshotImagePath(directory, page.stem, appearance),
                                      model.configurationWindow(), true, sleep);
            co_await captured;
        }
    }
}

} // namespace app::verification
