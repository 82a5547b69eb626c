/*
 * The read-only review suites in this process (rekey, the two policies, the three algorithm
 * orders): each export's captures in their order with the report scrolled to the asked depth
 * when the picture is taken, the order rows' probe lines telling where it went, the export left
 * on disk, nothing saved and no review left open; and the failure sentences when a session was
 * saved already, the sheet is gone after the preview or the report loses its content.
 */
#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/windowsimport/order_notice_reviews.h"
#include "app/verification/windowsimport/policy_review_snapshots.h"
#include "app/verification/windowsimport/rekey_review_snapshots.h"
#include "app/verification/windowsimport/report_scroll.h"

#include <QDialog>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace std::chrono_literals;
using namespace app::verification;
using app_test::withSidecars;

using Review = std::function<app::Task<>(app::AppModel &, std::string, app::WaitSleep)>;

Review rekeyReview() { return captureRekeyReview; }

Review policyReview(const PolicyReview &review)
{
    return [&review](app::AppModel &model, std::string directory, app::WaitSleep sleep) {
        return capturePolicyReviews(model, std::move(directory), review, std::move(sleep));
    };
}

Review orderReview(const OrderNoticeReview &review)
{
    return [&review](app::AppModel &model, std::string directory, app::WaitSleep sleep) {
        return captureOrderNoticeReview(model, std::move(directory), review, std::move(sleep));
    };
}

class ReviewSnapshotsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        // A verification run's data folder exists before its suite starts.
        std::filesystem::create_directories(model().dataFolder());
    }

    app::AppModel &model() const { return kestrune->model(); }

    // Runs the review; answers the sentence it stopped with, or none.
    std::optional<std::string> review(const Review &captures)
    {
        std::optional<std::string> failure;
        output = run([&](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                app::Task<> reviewing = captures(model, std::move(directory), std::move(sleep));
                co_await reviewing;
            } catch (const std::exception &error) {
                failure = app::AppModel::errorDescription(error);
            }
        });
        return failure;
    }

    // The report of the open review sheet, if any.
    QScrollArea *report() const { return reportScrollArea(reviewSheet(model())); }

    std::string fileText(const std::string &name) const
    {
        std::ifstream in(model().dataFolder() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> images() const
    {
        std::vector<std::string> found;
        for (const std::string &name : names())
            if (name.ends_with(".png"))
                found.push_back(name);
        return found;
    }

    std::string output;
};

TEST_F(ReviewSnapshotsTest, TheRekeyReviewIsCapturedScrolledInBothAppearancesAndCancelled)
{
    std::vector<int> positions;
    atPause = [&](std::chrono::milliseconds pause) {
        if (pause != 300ms && report())
            positions.push_back(report()->verticalScrollBar()->value());
    };
    ASSERT_EQ(review(rekeyReview()), std::nullopt) << output;

    const std::vector<std::string> captured{"windows-rekey-notice-light.png",
                                            "windows-rekey-notice-dark.png"};
    EXPECT_EQ(capturedNames(output), captured) << output;
    EXPECT_EQ(names(), withSidecars(captured));
    EXPECT_NE(QImage(QString::fromStdString((directory() / captured[0]).string())),
              QImage(QString::fromStdString((directory() / captured[1]).string())));
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions, std::vector<int>(positions.size(), 70))
        << "every capture pause sees the report 70 down";

    EXPECT_EQ(fileText("Rekey review.reg"),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Rekey]\n"
              "\"HostName\"=\"example.com\"\n"
              "\"RekeyTime\"=dword:00000000\n"
              "\"RekeyBytes\"=\"16K\"");
    EXPECT_TRUE(model().connections().empty());
    EXPECT_FALSE(model().importPreview());
}

TEST_F(ReviewSnapshotsTest, EachPolicyIsReviewedOnOffAndAbsentAtTwoDepthsInBothAppearances)
{
    for (const PolicyReview *policy : {&ssh2DESReview, &preferKnownReview}) {
        SCOPED_TRACE(std::string(policy->valueName));
        std::filesystem::remove_all(directory());
        // The scroll position and range at each pause of a capture, once a report was scrolled.
        std::vector<std::pair<int, int>> positions;
        atPause = [&](std::chrono::milliseconds pause) {
            if (pause == 100ms && report())
                positions.emplace_back(report()->verticalScrollBar()->value(),
                                       report()->verticalScrollBar()->maximum());
        };
        ASSERT_EQ(review(policyReview(*policy)), std::nullopt) << output;

        std::vector<std::string> expected;
        std::vector<int> depths;
        for (const char *policyCase : {"enabled", "disabled", "inherited"}) {
            for (const int offset : policy->offsets) {
                depths.push_back(offset);
                for (const char *appearance : {"light", "dark"})
                    expected.push_back(std::string(policy->captureStem) + "-" + policyCase + "-" +
                                       std::to_string(offset) + "-" + appearance + ".png");
            }
        }
        EXPECT_EQ(capturedNames(output), expected) << output;
        EXPECT_EQ(names(), withSidecars(expected));

        ASSERT_FALSE(positions.empty());
        std::vector<int> reached;
        for (const auto &[value, maximum] : positions) {
            ASSERT_GE(maximum, policy->offsets.back()) << "the report overflows past both depths";
            if (reached.empty() || reached.back() != value)
                reached.push_back(value);
        }
        EXPECT_EQ(reached, depths);

        EXPECT_EQ(fileText(std::string(policy->exportName)),
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Policy]\n"
                  "\"HostName\"=\"example.com\"\n")
            << "the last case has no value line";
        EXPECT_TRUE(model().connections().empty());
        EXPECT_FALSE(model().importPreview());
    }
}

TEST_F(ReviewSnapshotsTest, ASavedSessionOrAMissingSheetOrReportStopsTheReview)
{
    const struct {
        const char *name;
        Review captures;
        std::function<void(std::chrono::milliseconds)> atPause;
        bool seeded;
        const char *sentence;
        std::size_t images;
    } cases[] = {
        {"rekey, a session saved before",
         rekeyReview(),
         {},
         true,
         "Review-only capture changed saved data or started processes",
         2},
        {"policy, a session saved before",
         policyReview(ssh2DESReview),
         {},
         true,
         "Read-only policy review changed state",
         12},
        {"rekey, the sheet closed after the preview", rekeyReview(),
         [this](std::chrono::milliseconds pause) {
             if (pause == 300ms)
                 model().setImportPreview(std::nullopt);
         },
         false, "Rekey report scroll viewport missing", 0},
        {"policy, the sheet closed after the preview", policyReview(preferKnownReview),
         [this](std::chrono::milliseconds pause) {
             if (pause == 250ms)
                 model().setImportPreview(std::nullopt);
         },
         false, "Missing policy conversion sheet", 0},
        {"policy, the report emptied after an appearance change", policyReview(preferKnownReview),
         [this](std::chrono::milliseconds pause) {
             if (pause == 200ms && report())
                 delete report()->takeWidget();
         },
         false, "Policy report viewport missing", 0},
        {"cipher order, a session saved before",
         orderReview(cipherNoticeReview),
         {},
         true,
         "Cipher review changed state",
         6},
        {"key-exchange order, a session saved before",
         orderReview(kexNoticeReview),
         {},
         true,
         "KEX review changed state",
         4},
        {"host-key order, the sheet closed after the preview", orderReview(hostKeyNoticeReview),
         [this](std::chrono::milliseconds pause) {
             if (pause == 300ms)
                 model().setImportPreview(std::nullopt);
         },
         false, "HostKey report viewport missing", 0},
        {"key-exchange order, the sheet closed after the preview", orderReview(kexNoticeReview),
         [this](std::chrono::milliseconds pause) {
             if (pause == 300ms)
                 model().setImportPreview(std::nullopt);
         },
         false, "KEX report viewport missing", 0},
        {"cipher order, the report emptied after an appearance change", orderReview(cipherNoticeReview),
         [this](std::chrono::milliseconds pause) {
             if (pause == 200ms && report())
                 delete report()->takeWidget();
         },
         false, "Cipher report viewport disappeared", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(directory());
        model().setImportPreview(std::nullopt);
        if (c.seeded)
            seedSavedSession(model(), "Existing", "existing.example.org");
        else
            model().persistConnections({});
        atPause = c.atPause;
        EXPECT_EQ(review(c.captures), std::optional<std::string>(c.sentence)) << output;
        EXPECT_EQ(images().size(), c.images);
    }
}

struct RowCase {
    const OrderNoticeReview *row;
    const char *exportText;
    const char *stem;
};

TEST_F(ReviewSnapshotsTest, EachRowCapturesItsDepthsInBothAppearancesAndSavesNothing)
{
    const RowCase rows[] = {
        {&cipherNoticeReview,
         "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Cipher]\n\"HostName\"=\"example.com\"\n"
         "\"Cipher\"=\"WARN,aes\"\n",
         "windows-cipher-notice"},
        {&hostKeyNoticeReview,
         "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\HostKey]\n\"HostName\"=\"example."
         "com\"\n"
         "\"HostKey\"=\"WARN,rsa\"\n",
         "windows-host-key-notice"},
        {&kexNoticeReview,
         "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\Kex]\n\"HostName\"=\"example.com\"\n"
         "\"KEX\"=\"WARN,ecdh\"\n",
         "windows-kex-notice"},
    };
    for (const RowCase &c : rows) {
        const OrderNoticeReview &row = *c.row;
        SCOPED_TRACE(std::string(row.exportName));
        std::filesystem::remove_all(directory());
        // The report's position at every pause once the offsets began, read at each capture.
        std::vector<int> positions;
        atPause = [&](std::chrono::milliseconds pause) {
            if (pause != 300ms && pause != 200ms && report())
                positions.push_back(report()->verticalScrollBar()->value());
        };
        ASSERT_EQ(review(orderReview(row)), std::nullopt) << output;

        std::vector<std::string> expected;
        std::vector<int> reachable;
        for (const int offset : row.offsets) {
            for (const char *appearance : {"light", "dark"})
                expected.push_back(std::string(c.stem) + "-" + std::to_string(offset) + "-" + appearance +
                                   ".png");
            reachable.push_back(offset);
        }
        EXPECT_EQ(capturedNames(output), expected) << output;
        EXPECT_EQ(names(), withSidecars(expected));

        // Probe lines: one per capture for the settled rows, each where the report really went.
        const std::regex probe(std::string(row.settled ? row.probeBeginning : "notice scroll requested=") +
                               R"((\d+) origin=(\d+\.\d+) document=([\d.]+) viewport=([\d.]+)\n)");
        std::vector<int> requested;
        for (auto it = std::sregex_iterator(output.begin(), output.end(), probe);
             it != std::sregex_iterator(); ++it) {
            const int asked = std::stoi((*it)[1]);
            const double origin = std::stod((*it)[2]);
            const double overflow = std::stod((*it)[3]) - std::stod((*it)[4]);
            requested.push_back(asked);
            EXPECT_EQ(origin, std::max(0.0, std::min<double>(asked, overflow))) << it->str();
        }
        std::vector<int> perCapture;
        if (row.settled)
            for (const int offset : row.offsets)
                perCapture.insert(perCapture.end(), {offset, offset});
        EXPECT_EQ(requested, perCapture) << output;

        ASSERT_FALSE(positions.empty());
        std::vector<int> reached;
        for (const int value : positions)
            if (reached.empty() || reached.back() != value)
                reached.push_back(value);
        EXPECT_EQ(reached, reachable)
            << "the report overflows past every depth and stays there while captured";

        EXPECT_EQ(fileText(std::string(row.exportName)),
                  std::string("Windows Registry Editor Version 5.00\n\n") + c.exportText);
        EXPECT_TRUE(model().connections().empty());
        EXPECT_FALSE(model().importPreview());
    }
}

} // namespace
