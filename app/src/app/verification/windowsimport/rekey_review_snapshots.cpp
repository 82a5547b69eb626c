/*
 * The rekey notice review suite (rekey_review_snapshots.h).
 */
#include "app/verification/windowsimport/rekey_review_snapshots.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/report_scroll.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto afterPreview = 300ms;
constexpr int reportOffset = 70;

std::string rekeyExport()
{
    const RegistrySection section{sessionSectionPath("Rekey"),
                                  {{"HostName", std::string(documentationHost)},
                                   {"RekeyTime", 0u},
                                   {"RekeyBytes", std::string("16K")}}};
    return registryExport({section}, {.finalLineFeed = false});
}

} // namespace

Task<> captureRekeyReview(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    kit::posix::createFolders(directory);
    const std::filesystem::path file = model.dataFolder() / "Rekey review.reg";
    writeRegistryExport(file, rekeyExport());
    model.showConfiguration(false);
    co_await previewForReview(model, file);
    co_await sleep(afterPreview);
    const QPointer<QDialog> sheet = reviewSheet(model);
    QScrollArea *report = reportScrollArea(sheet);
    if (!report)
        throw kit::ProfileError("Rekey report scroll viewport missing");
    scrollReport(*report, reportOffset);
    Task<> captured = captureReviewPair(sheet, directory, "windows-rekey-notice", sleep);
    co_await captured;
    if (!model.connections().empty() || !startedNothing(model))
        throw kit::ProfileError("Review-only capture changed saved data or started processes");
    model.setImportPreview(std::nullopt);
}

Task<> windowsRekeyReviewSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, captureRekeyReview(model, directory),
                                      "PASS read-only scrolled rekey notice; SNAPSHOT done " + directory);
}

} // namespace app::verification
