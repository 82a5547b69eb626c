/*
 * The three order notice reviews (order_notice_reviews.h) and their entries.
 */
#include "app/verification/windowsimport/order_notice_reviews.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/report_scroll.h"
#include "app/verification/windowsimport/settled_report_pair.h"

#include "kit/files/posix_file.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto afterPreview = 300ms;

constexpr std::array<int, 3> cipherOffsets{160, 240, 320};
constexpr std::array<int, 3> hostKeyOffsets{80, 160, 240};
constexpr std::array<int, 2> kexOffsets{80, 160};

std::string reviewExport(const OrderNoticeReview &review)
{
    const RegistrySection section{sessionSectionPath(review.sessionName),
                                  {{"HostName", std::string(documentationHost)},
                                   {std::string(review.orderValue), std::string(review.order)}}};
    return registryExport({section});
}

std::string captureStem(const OrderNoticeReview &review, int offset)
{
    return std::string(review.captureStem) + "-" + std::to_string(offset);
}

} // namespace

const OrderNoticeReview cipherNoticeReview{"Cipher review.reg",
                                           "Cipher",
                                           "Cipher",
                                           "WARN,aes",
                                           cipherOffsets,
                                           true,
                                           "windows-cipher-notice",
                                           "Cipher notice scroll requested=",
                                           "Cipher report viewport missing",
                                           "Cipher report viewport disappeared",
                                           "Cipher review changed state",
                                           "PASS read-only Cipher conversion notice; SNAPSHOT done "};
const OrderNoticeReview hostKeyNoticeReview{"HostKey review.reg",
                                            "HostKey",
                                            "HostKey",
                                            "WARN,rsa",
                                            hostKeyOffsets,
                                            true,
                                            "windows-host-key-notice",
                                            "HostKey notice scroll requested=",
                                            "HostKey report viewport missing",
                                            "HostKey report viewport disappeared",
                                            "HostKey review changed state",
                                            "PASS read-only HostKey conversion notice; SNAPSHOT done "};
const OrderNoticeReview kexNoticeReview{"KEX review.reg",
                                        "Kex",
                                        "KEX",
                                        "WARN,ecdh",
                                        kexOffsets,
                                        false,
                                        "windows-kex-notice",
                                        {},
                                        "KEX report viewport missing",
                                        {},
                                        "KEX review changed state",
                                        "PASS read-only KEX conversion notice; SNAPSHOT done "};

Task<> captureOrderNoticeReview(AppModel &model, std::string directory, const OrderNoticeReview &review,
                                WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    kit::posix::createFolders(directory);
    const std::filesystem::path file = model.dataFolder() / review.exportName;
    writeRegistryExport(file, reviewExport(review));
    model.showConfiguration(false);
    Task<> preview = previewForReview(model, file);
    co_await preview;
    co_await sleep(afterPreview);
    const QPointer<QDialog> sheet = reviewSheet(model);
    const QPointer<QScrollArea> report = reportScrollArea(sheet);
    require(report != nullptr, review.viewportMissing);
    for (const int offset : review.offsets) {
        if (review.settled) {
            const auto probe = [&review](const ReportScroll &scroll) {
                printLine(reportProbeText(review.probeBeginning, scroll));
            };
            Task<> captured = captureSettledReport(
                sheet, directory, captureStem(review, offset),
                {.offset = offset, .lost = std::string(review.viewportDisappeared), .scrolled = probe},
                sleep);
            co_await captured;
            continue;
        }
        // Found once: the quick row never searches again, so a report gone since is the one missing.
        require(report != nullptr, review.viewportMissing);
        scrollReport(*report, offset);
        Task<> captured = captureAppearancePair(sheet, directory, captureStem(review, offset), {}, sleep);
        co_await captured;
    }
    require(model.connections().empty() && startedNothing(model), review.stateChanged);
    model.setImportPreview(std::nullopt);
}

namespace {

// The review, then its PASS line with the folder and status 0, or the failure exit.
Task<> orderNoticeReviewSnapshots(AppModel &model, std::string directory, const OrderNoticeReview &review)
{
    co_await concludeSnapshotScenario(model, captureOrderNoticeReview(model, directory, review),
                                      std::string(review.passBeginning) + directory);
}

} // namespace

Task<> windowsCipherOrderReviewSnapshots(AppModel &model, const std::string &directory, bool)
{
    return orderNoticeReviewSnapshots(model, directory, cipherNoticeReview);
}

Task<> windowsHostKeyOrderReviewSnapshots(AppModel &model, const std::string &directory, bool)
{
    return orderNoticeReviewSnapshots(model, directory, hostKeyNoticeReview);
}

Task<> windowsKexReviewSnapshots(AppModel &model, const std::string &directory, bool)
{
    return orderNoticeReviewSnapshots(model, directory, kexNoticeReview);
}

} // namespace app::verification
