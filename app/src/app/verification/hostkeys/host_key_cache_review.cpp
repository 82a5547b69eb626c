/*
 * The import phase of the cached host-key import (host_key_cache_review.h).
 */
#include "app/verification/hostkeys/host_key_cache_review.h"

#include "app/application/app_model.h"
#include "app/model/undo_registry.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"

#include "kit/files/private_session_file.h"

namespace app::verification {

namespace {

constexpr char laterDecision[] = "later@22:decision preserved\n";

struct ReviewRun {
    AppModel &model;
    const HostKeyCacheScenario &state;
    WaitSleep sleep;

    std::string trust() const { return scenarioFileBytes(state.seeded.trustFile); }
    void writeTrust(const std::string &bytes) const
    {
        kit::PrivateSessionFile::write(bytes, state.seeded.trustFile);
    }
    std::string newerTrust() const { return state.seeded.seededTrust + laterDecision; }
    bool leftAlone() const
    {
        return model.connections() == state.connections && model.terminalWindows().empty();
    }
    const HostKeyImportPreview &reviewAgain(std::string_view missing) const
    {
        model.previewImportHostKeys(state.seeded.exportFile, kit::WindowsSessionEncoding::utf8);
        require(model.hostKeyImportPreview().has_value(), missing);
        return *model.hostKeyImportPreview();
    }
};

// The first review's id while the sheet's box is unticked: the import must refuse.
void refuseUnapproved(const ReviewRun &run)
{
    bool refused = false;
    try {
        run.model.importHostKeys(run.state.firstPreview.id, true, nullptr);
    } catch (const std::exception &) {
        refused = true;
    }
    require(refused && run.trust() == run.state.seeded.seededTrust,
            "Trust imported without approval checkbox");
}

// A review taken before a newer decision was written: its import must refuse, as the sheet's
// Import reports it, and keep that decision. An import that returns is a failure whatever it
// wrote.
Task<> refuseStale(const ReviewRun &run)
{
    const kit::Uuid stale = run.reviewAgain("Missing stale review").id;
    run.writeTrust(run.newerTrust());
    run.model.setHostKeyImportApproved(true);
    std::optional<std::string> refusal;
    try {
        run.model.importHostKeys(stale, true, nullptr);
    } catch (const std::exception &error) {
        refusal = AppModel::errorDescription(error);
    }
    run.model.setHostKeyImportError(refusal.value_or("Stale trust review applied"));
    run.model.setHostKeyImportApproved(false);
    require(refusal.has_value(), "Stale trust review applied");
    require(run.trust() == run.newerTrust(), "Stale review overwrote newer trust");
    Task<> captured = captureTrustPhase(run.model, run.state.directory, "stale", run.sleep);
    co_await captured;
}

// The approved review, its sheet with the box ticked, and the registry its import registers on.
struct Approval {
    kit::Uuid previewID;
    UndoRegistry *undo = nullptr;
};

Task<Approval> approve(const ReviewRun &run)
{
    constexpr char missing[] = "Missing approved trust review";
    run.writeTrust(run.state.seeded.seededTrust);
    const Approval approval{run.reviewAgain(missing).id, configurationUndo(run.model)};
    require(run.model.configurationWindow() && approval.undo, missing);
    run.model.setHostKeyImportApproved(true);
    Task<> captured = captureTrustPhase(run.model, run.state.directory, "approved", run.sleep);
    co_await captured;
    co_return approval;
}

// Appended only: the seeded lines first and untouched, no profile, window or source changed.
std::string importApproved(const ReviewRun &run, const Approval &approval)
{
    approval.undo->removeAllActions();
    run.model.importHostKeys(approval.previewID, true, approval.undo);
    std::string imported = run.trust();
    require(imported.starts_with(run.state.seeded.seededTrust) && run.leftAlone() &&
                scenarioFileBytes(run.state.seeded.exportFile) == run.state.seeded.exportBytes,
            "Approved trust changed existing keys/profiles/source or connected");
    return imported;
}

void undoAndRedo(const ReviewRun &run, UndoRegistry &undo, const std::string &imported)
{
    undo.undo();
    require(run.trust() == run.state.seeded.seededTrust, "Trust Undo failed");
    undo.redo();
    require(run.trust() == imported, "Trust Redo failed");
    run.writeTrust(run.newerTrust());
    undo.undo();
    require(run.trust() == run.newerTrust(), "Trust Undo erased newer decision");
}

Task<> reviewNothingNew(const ReviewRun &run, const std::string &imported)
{
    constexpr char reimported[] = "Duplicate trust would be reimported";
    run.writeTrust(imported);
    require(run.reviewAgain(reimported).review.additions().empty(), reimported);
    Task<> captured = captureTrustPhase(run.model, run.state.directory, "no-new", run.sleep);
    co_await captured;
}

} // namespace

Task<std::string> reviewHostKeyCacheImport(AppModel &model, const HostKeyCacheScenario &state,
                                           WaitSleep sleep)
{
    const ReviewRun run{model, state, std::move(sleep)};
    refuseUnapproved(run);
    Task<> cancelled = closeTrustSheet(model, run.sleep);
    co_await cancelled;
    require(run.trust() == state.seeded.seededTrust && run.leftAlone(), "Trust Cancel changed state");
    Task<> stale = refuseStale(run);
    co_await stale;
    Task<> closedStale = closeTrustSheet(model, run.sleep);
    co_await closedStale;
    Task<Approval> approving = approve(run);
    const Approval approval = co_await approving;
    const std::string imported = importApproved(run, approval);
    undoAndRedo(run, *approval.undo, imported);
    Task<> nothingNew = reviewNothingNew(run, imported);
    co_await nothingNew;
    Task<> closed = closeTrustSheet(model, run.sleep);
    co_await closed;
    printLine("PASS all five public-key fingerprints, invalid/CA omission, unapproved/Cancel/stale/approved "
              "import, conflict/byte/profile/source preservation, guarded Undo/Redo and no-new review");
    co_return imported;
}

} // namespace app::verification
