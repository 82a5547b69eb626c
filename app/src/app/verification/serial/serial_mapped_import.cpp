/*
 * The second half of the serial-binding suite (serial_binding_run.h): the review of the export
 * with the chosen bindings, its captures, Cancel, then the import under the configuration
 * window's undo registry with reload, archive, Undo and Redo, and the source, windows and agent
 * left as they were.
 */
#include "app/verification/serial/serial_binding_run.h"

#include "app/application/app_model.h"
#include "app/model/undo_registry.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"

#include <algorithm>

namespace app::verification {

namespace {

using Profiles = std::vector<kit::ConnectionProfile>;

const std::vector<std::string> mappedSerialArguments{"-serial", "/dev/cu.disposable-mapped", "-sercfg",
                                                     "57600,7,e,2,R"};

bool noticeSays(const SessionImportPreview &preview, std::string_view session, std::string_view phrase)
{
    return std::ranges::any_of(preview.notices, [&](const kit::WindowsImportNotice &notice) {
        return (session.empty() || notice.session == session) &&
               notice.message.find(phrase) != std::string::npos;
    });
}

const kit::ConnectionProfile *profileNamed(const Profiles &profiles, std::string_view name)
{
    const auto found = std::ranges::find(profiles, name, &kit::ConnectionProfile::name);
    return found == profiles.end() ? nullptr : &*found;
}

void checkReview(const SerialBindingRun &run, const std::optional<SessionImportPreview> &preview)
{
    require(preview && preview->archive.profiles().size() == 3 && preview->skippedCount == 1 &&
                noticeSays(*preview, "", "No device match was inferred") &&
                noticeSays(*preview, "Skip serial", "explicit Linux") &&
                run.model->connections() == run.existing,
            "Mapped review did not retain explicit choice/skip");
}

void checkImported(const Profiles &imported)
{
    constexpr char changed[] = "Mapped serial import/reload/archive changed explicit path/framing";
    const kit::ConnectionProfile *mapped = profileNamed(imported, "Windows serial");
    require(mapped && mapped->kind == kit::ConnectionKind::serial, changed);
    require(mapped->trelkArguments() == mappedSerialArguments, changed);
    const kit::ConnectionProfile *second = profileNamed(imported, "Second serial");
    require(second && second->host == "/dev/cu.disposable-second" && imported.size() == 4, changed);
    require(storeHolds(imported) && archiveRoundTrip(imported) == imported, changed);
}

} // namespace

Task<> importMappedSerial(SerialBindingRun run)
{
    AppModel &model = *run.model;
    Task<> previewing =
        model.previewImportSessions(run.source, kit::WindowsSessionEncoding::utf8, run.chosen, false, false);
    co_await previewing;
    const std::optional<SessionImportPreview> preview = model.importPreview();
    checkReview(run, preview);
    Task<> captured = captureReviewPair(reviewSheet(model), run.directory, "serial-mapped-review");
    co_await captured;

    model.setImportPreview(std::nullopt);
    require(storeHolds(run.existing), "Mapped review Cancel modified storage");

    UndoRegistry *undo = configurationUndo(model);
    require(undo != nullptr, "Missing mapped import Undo");
    undo->removeAllActions();
    model.importSessions(preview->archive, kit::SessionImportPolicy::keepExisting, undo);
    const Profiles imported = model.connections();
    checkImported(imported);
    undo->undo();
    require(model.connections() == run.existing, "Mapped serial Undo failed");
    undo->redo();
    require(storeHolds(imported), "Mapped serial Redo failed");

    constexpr char grown[] = "Mapping changed source or opened hardware/agent";
    require(readSourceBack(run.source, run.sourceBytes.size(), grown) == run.sourceBytes &&
                startedNothing(model),
            grown);
    printLine(
        "PASS native mapping fields accept explicit path, skip blank, reject traversal and preserve storage "
        "before review; mapped review Cancel/import/reload/archive/Undo/Redo retain literal framing/path and "
        "skip unmapped session; source unchanged, no device or agent opened");
    printLine("MANUAL native mapping modal buttons/Cancel/skip/keyboard/VoiceOver and hardware/driver matrix "
              "remain "
              "unverified");
    model.disconnectAll();
}

} // namespace app::verification
