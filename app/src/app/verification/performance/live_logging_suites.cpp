/*
 * The "live-logging" self-test and snapshot suites (core/suite_entries.h): the check group with
 * a report of its own, and the configuration window's Logging page during a live
 * reconfiguration, first with a placeholder path and then refusing a relative one, in both
 * appearances.
 */
#include "app/application/app_model.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"

#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

void setDraftLogPath(AppModel &model, const std::string &path)
{
    model.updateDraft([&path](kit::ConnectionProfile &draft) {
        kit::LoggingOptions logging = draft.loggingOptions();
        logging.mode = kit::SessionLogMode::raw;
        logging.path = path;
        draft.setLoggingOptions(logging);
    });
}

Task<> loggingPageAppearance(AppModel &model, std::string directory, Appearance appearance)
{
    setApplicationAppearance(appearance);
    model.localTerminal(kit::TerminalOptions(), kit::LoggingOptions(), nullptr);
    model.changeSettings();
    model.setCategory("Session/Logging");
    setDraftLogPath(model, (model.dataFolder() / "live-preview-&T.log").string());
    Task<> drawn = pause(250ms);
    co_await drawn;
    Task<> preview =
        capture(snapshotImagePath(directory, "live-logging", appearance), model.configurationWindow(), true);
    co_await preview;

    // Apply refuses the relative path and keeps the reconfiguration open with its error shown.
    setDraftLogPath(model, "relative.log");
    model.applySettings();
    Task<> shown = pause(200ms);
    co_await shown;
    Task<> refusal = capture(snapshotImagePath(directory, "live-logging-error", appearance),
                             model.configurationWindow(), true);
    co_await refusal;
    model.cancelConfiguration();
    model.disconnectAll();
}

} // namespace

Task<> liveLoggingSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {liveLoggingChecks, "liveLoggingChecks", nullptr, "", ""});
    co_await run;
}

Task<> liveLoggingSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) {
        return loggingPageAppearance(model, directory, appearance);
    });
    co_await passes;
}

} // namespace app::verification
