/*
 * The suites of the core Windows import checks (suite_entries.h): the "windows-import" self-test
 * runs the group alone; the "windows-import" snapshots capture the fixture's review sheet in
 * both appearances without applying it, and "windows-proxy-import" runs the group first and
 * takes the pictures only when every check passed.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_report.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/windowsimport/windows_import_fixture.h"

#include <QDialog>

#include <exception>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

// The group with a check of the suite's own; any failure or throw stops every session and ends
// the run with status 1 and no further line.
Task<> checksBeforeCaptures(AppModel &model)
{
    SelftestReport report(SelftestReport::untracedOutput());
    // Named: the group holds its check by reference past its first suspension.
    const Check check = report.checker();
    try {
        Task<> checks = windowsImportChecks(model, check);
        co_await checks;
    } catch (const std::exception &error) {
        report.check(false, AppModel::errorDescription(error));
    }
    if (report.failures() > 0) {
        model.disconnectAll();
        endRun(1);
    }
}

// The seeded session alone, the configuration window in front and the fixture's review pending.
Task<> stageReview(AppModel &model)
{
    seedSavedSession(model, "Registry Work", std::string(seededHost));
    model.showConfiguration(false);
    const std::filesystem::path file = model.dataFolder() / "Windows Morva Sessions.reg";
    writeRegistryExport(file, windowsImportFixture());
    Task<> previewing = previewForReview(model, file);
    co_await previewing;
}

Task<> captureReview(AppModel &model, std::string directory, Appearance appearance)
{
    setApplicationAppearance(appearance);
    try {
        Task<> staging = stageReview(model);
        co_await staging;
    } catch (const std::exception &error) {
        printLine("SNAPSHOT failed: " + AppModel::errorDescription(error));
        endRun(1);
    }
    co_await pause(250ms);
    // Without its sheet the capture would picture some other window and pass.
    QDialog *sheet = reviewSheet(model);
    if (!sheet) {
        printLine("SNAPSHOT failed: import review sheet missing");
        endRun(1);
    }
    Task<> captured = capture(snapshotImagePath(directory, "windows-import", appearance), sheet, true);
    co_await captured;
    model.setImportPreview(std::nullopt);
    co_await pause(100ms);
}

} // namespace

Task<> windowsImportSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {windowsImportChecks, "windowsImportChecks", nullptr, "", ""});
    co_await run;
}

Task<> windowsImportSnapshots(AppModel &model, const std::string &directory, bool)
{
    if (snapshotModeFlag("windowsImportSnapshots", "proxy", snapshotSuiteValue().value_or(""))) {
        Task<> checks = checksBeforeCaptures(model);
        co_await checks;
    }
    Task<> passes = runAppearancePasses(directory, [&model, directory](Appearance appearance) {
        return captureReview(model, directory, appearance);
    });
    co_await passes;
}

} // namespace app::verification
