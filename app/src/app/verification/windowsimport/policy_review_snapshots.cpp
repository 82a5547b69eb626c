/*
 * The two policy review suites (policy_review_snapshots.h) as rows of one routine.
 */
#include "app/verification/windowsimport/policy_review_snapshots.h"

#include "app/application/app_model.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/settled_report_pair.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto afterPreview = 250ms;
constexpr auto afterCancel = 100ms;

struct PolicyCase {
    std::string_view name;
    std::optional<std::uint32_t> value; // none: no value line
};

constexpr std::array<PolicyCase, 3> cases{{{"enabled", 1}, {"disabled", 0}, {"inherited", std::nullopt}}};

std::string policyExport(const PolicyReview &review, const PolicyCase &policy)
{
    RegistrySection section{sessionSectionPath("Policy"), {{"HostName", std::string(documentationHost)}}};
    if (policy.value)
        section.values.push_back({std::string(review.valueName), *policy.value});
    return registryExport({section});
}

std::string captureStem(const PolicyReview &review, const PolicyCase &policy, int offset)
{
    return std::string(review.captureStem) + "-" + std::string(policy.name) + "-" + std::to_string(offset);
}

Task<> reviewPolicyCase(AppModel &model, const std::string &directory, const PolicyReview &review,
                        const PolicyCase &policy, const WaitSleep &sleep)
{
    const std::filesystem::path file = model.dataFolder() / review.exportName;
    writeRegistryExport(file, policyExport(review, policy));
    co_await previewForReview(model, file);
    co_await sleep(afterPreview);
    const QPointer<QDialog> sheet = reviewSheet(model);
    if (!sheet)
        throw kit::ProfileError("Missing policy conversion sheet");
    for (const int offset : review.offsets) {
        Task<> captured =
            captureSettledReport(sheet, directory, captureStem(review, policy, offset),
                                 {.offset = offset, .lost = "Policy report viewport missing"}, sleep);
        co_await captured;
    }
    model.setImportPreview(std::nullopt);
    co_await sleep(afterCancel);
}

} // namespace

const PolicyReview ssh2DESReview{
    "SSH2DES review.reg", "SSH2DES", {240, 320}, "windows-des-notice", "read-only SSH2DES review"};
const PolicyReview preferKnownReview{"PreferKnown review.reg",
                                     "PreferKnownHostKeys",
                                     {160, 240},
                                     "windows-known-notice",
                                     "read-only PreferKnownHostKeys review"};

Task<> capturePolicyReviews(AppModel &model, std::string directory, const PolicyReview &review,
                            WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    kit::posix::createFolders(directory);
    model.showConfiguration(false);
    for (const PolicyCase &policy : cases) {
        Task<> reviewed = reviewPolicyCase(model, directory, review, policy, sleep);
        co_await reviewed;
    }
    if (!model.connections().empty() || !startedNothing(model))
        throw kit::ProfileError("Read-only policy review changed state");
}

namespace {

// The reviews, then the PASS line with the folder and status 0, or the failure tail.
Task<> policyReviewSnapshots(AppModel &model, std::string directory, const PolicyReview &review)
{
    co_await concludeSnapshotScenario(model, capturePolicyReviews(model, directory, review),
                                      "PASS " + std::string(review.passSentence) + "; SNAPSHOT done " +
                                          directory);
}

} // namespace

Task<> windowsSSH2DESReviewSnapshots(AppModel &model, const std::string &directory, bool)
{
    return policyReviewSnapshots(model, directory, ssh2DESReview);
}

Task<> windowsPreferKnownReviewSnapshots(AppModel &model, const std::string &directory, bool)
{
    return policyReviewSnapshots(model, directory, preferKnownReview);
}

} // namespace app::verification
