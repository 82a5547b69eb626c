/*
 * The shared migration-review steps (migration_review.h).
 */
#include "app/verification/core/migration_review.h"

#include "app/application/app_model.h"
#include "app/config/content_view.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/transport_views.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/files/posix_file.h"
#include "kit/records/session_archive.h"

#include <QDialog>

#include <algorithm>

namespace app::verification {

namespace {

constexpr std::int64_t seededBaud = 9600;

} // namespace

kit::ConnectionProfile seedSavedSession(AppModel &model, std::string name, std::string host)
{
    kit::ConnectionProfile seeded(std::move(name), kit::ConnectionKind::ssh, std::move(host), std::nullopt,
                                  "", "", seededBaud);
    model.persistConnections({seeded});
    return seeded;
}

Task<> previewForReview(AppModel &model, std::filesystem::path file, kit::WindowsSessionEncoding nameEncoding,
                        std::map<std::string, std::string> serialDevices)
{
    return model.previewImportSessions(std::move(file), nameEncoding, std::move(serialDevices), false, false);
}

Task<SessionImportPreview> reviewWrittenExport(AppModel &model, std::filesystem::path file, std::string bytes,
                                               std::map<std::string, std::string> serialDevices,
                                               std::string missing)
{
    writeRegistryExport(file, bytes);
    Task<> previewing =
        previewForReview(model, file, kit::WindowsSessionEncoding::utf8, std::move(serialDevices));
    co_await previewing;
    const std::optional<SessionImportPreview> &preview = model.importPreview();
    require(preview.has_value(), missing);
    co_return *preview;
}

Task<bool> previewRefused(AppModel &model, std::filesystem::path file)
{
    try {
        Task<> preview = previewForReview(model, std::move(file));
        co_await preview;
    } catch (const std::exception &) {
        co_return true;
    }
    co_return false;
}

QDialog *reviewSheet(const AppModel &model) { return attachedSheet(model.configurationWindow()); }

bool sessionNoticeHas(const std::vector<kit::WindowsImportNotice> &notices, std::string_view session,
                      std::initializer_list<std::string_view> phrases)
{
    return std::ranges::any_of(notices, [&](const kit::WindowsImportNotice &notice) {
        return notice.session == session && std::ranges::all_of(phrases, [&](std::string_view phrase) {
                   return notice.message.find(phrase) != std::string::npos;
               });
    });
}

std::string reviewReport(const std::vector<kit::WindowsImportNotice> &notices)
{
    std::string report;
    for (const kit::WindowsImportNotice &notice : notices)
        report += notice.message;
    return report;
}

bool reportLeaks(std::string_view report, std::string_view marker, std::size_t prefixBytes)
{
    return report.find(marker.substr(0, prefixBytes)) != std::string_view::npos;
}

StoredSessions reloadStoredSessions()
{
    const AppModel probe;
    return {probe.connections(), probe.draft()};
}

UndoRegistry *configurationUndo(const AppModel &model)
{
    const std::vector<ContentView *> views = transportViews<ContentView>(model.configurationWindow());
    return views.empty() ? nullptr : &views.front()->undoRegistry();
}

std::vector<kit::ConnectionProfile> archiveRoundTrip(const std::vector<kit::ConnectionProfile> &profiles)
{
    return kit::SessionArchive::decode(kit::SessionArchive(profiles).encoded()).profiles();
}

std::string readSourceBack(const std::filesystem::path &file, std::size_t writtenSize,
                           const std::string &changed)
{
    return kit::posix::readChosenFile(
        file, writtenSize + 1,
        {.unopenable = std::nullopt, .notRegular = changed, .oversized = changed, .tooLarge = changed});
}

Task<> captureReviewPair(QDialog *sheet, std::string directory, std::string stem, WaitSleep sleep)
{
    return captureAppearancePair(sheet, std::move(directory), std::move(stem), {}, std::move(sleep));
}

bool startedNothing(const AppModel &model)
{
    return model.terminalWindows().empty() && !model.managedAgent().running();
}

} // namespace app::verification
