/*
 * The order scenarios' mixed import review (order_import_review.h), step by step.
 */
#include "app/verification/windowsimport/order_import_review.h"

#include "app/application/app_model.h"
#include "app/model/undo_registry.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/windowsimport/order_kit.h"

#include "kit/records/session_archive.h"

#include <algorithm>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Profiles = std::vector<kit::ConnectionProfile>;

constexpr auto afterCancel = 100ms;
// The saved session the import replaces; nothing contacts it.
constexpr char existingHost[] = "order.example.com";

bool everyNoticeTestMet(const OrderImportReview &review, const std::vector<kit::WindowsImportNotice> &notices)
{
    return std::ranges::all_of(review.noticeTests,
                               [&notices](auto test) { return std::ranges::any_of(notices, test); });
}

void checkPreview(const AppModel &model, const OrderImportReview &review, const Profiles &before)
{
    const std::optional<SessionImportPreview> &preview = model.importPreview();
    require(preview && preview->archive.profiles().size() == review.converted &&
                preview->skippedCount == review.skipped &&
                !reportLeaks(reviewReport(preview->notices), review.leakMarker) &&
                everyNoticeTestMet(review, preview->notices) && model.connections() == before &&
                startedNothing(model),
            review.sentences.review);
}

// The stored Default Settings, raw, carry the completed order, which never reaches the helper;
// the named session carries its own; the list survives the sessions file.
void checkCompletion(const OrderImportReview &review, const OrderReviewRun &run, const Profiles &imported)
{
    const kit::ConnectionProfile draft = reloadStoredSessions().draft;
    const kit::ConnectionOptions options = draft.connectionOptions();
    const kit::ConnectionProfile *completed =
        run.completed ? order_kit::profileNamed(imported, run.completed->name) : nullptr;
    require(draft.kind == kit::ConnectionKind::raw && options.*review.order == run.storedDefaults &&
                !(options.transportOverrides(kit::ConnectionKind::raw).*review.override) &&
                (!run.completed ||
                 (completed && completed->connectionOptions().*review.order == run.completed->order)),
            review.sentences.completion);
    require(archiveRoundTrip(imported) == imported, review.sentences.completion);
}

void checkReplacement(const OrderImportReview &review, const OrderReviewRun &run, const Profiles &imported,
                      const kit::ConnectionProfile &existing)
{
    const kit::ConnectionProfile *replaced = order_kit::profileNamed(imported, review.replacedName);
    require(replaced && replaced->id == existing.id &&
                (!run.replacedOrder || replaced->connectionOptions().*review.order == run.replacedOrder),
            review.sentences.replacement);
}

} // namespace

Task<Profiles> reviewOrderImport(AppModel &model, const OrderImportReview &review, OrderReviewRun run,
                                 std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    const OrderReviewSentences &sentences = review.sentences;
    const kit::ConnectionProfile existing =
        seedSavedSession(model, std::string(review.replacedName), existingHost);
    const Profiles before{existing};
    model.showConfiguration(false);
    Task<> preview = previewForReview(model, run.file);
    co_await preview;
    checkPreview(model, review, before);
    const kit::SessionArchive reviewed = model.importPreview()->archive;
    Task<> captured =
        captureReviewPair(reviewSheet(model), directory, std::string(review.captureStem), sleep);
    co_await captured;

    model.setImportPreview(std::nullopt);
    co_await sleep(afterCancel);
    UndoRegistry *undo = configurationUndo(model);
    require(reloadStoredSessions().connections == before && undo, sentences.cancel);
    undo->removeAllActions();
    model.importSessions(reviewed, kit::SessionImportPolicy::replaceExisting, undo);
    const Profiles imported = model.connections();
    checkCompletion(review, run, imported);

    undo->undo();
    require(model.connections() == before &&
                !(reloadStoredSessions().draft.connectionOptions().*review.order),
            sentences.undo);
    undo->redo();
    require(model.connections() == imported && reloadStoredSessions().connections == imported,
            sentences.redo);
    require(readSourceBack(run.file, run.written.size(), std::string(sentences.redo)) == run.written,
            sentences.redo);
    checkReplacement(review, run, imported, existing);

    writeRegistryExport(run.file, run.invalidOnly);
    Task<bool> refusing = previewRefused(model, run.file);
    const bool refused = co_await refusing;
    require(refused && model.connections() == imported && startedNothing(model), sentences.invalidOnly);
    if (review.passLine)
        printLine(*review.passLine);
    co_return imported;
}

} // namespace app::verification
