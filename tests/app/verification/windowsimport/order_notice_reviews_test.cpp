/*
 * The three order notice reviews in this process: each row's export, its captures in order with
 * the report at the asked depth when the picture is taken, the probe lines of the settled rows
 * telling where the report went, nothing saved and no review left open; and the row's sentences
 * when a session was saved before, the sheet is gone after the preview or the report loses its
 * content after an appearance change.
 */
#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/windowsimport/order_notice_reviews.h"
#include "app/verification/windowsimport/report_scroll.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>

#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace std::chrono_literals;
using namespace app::verification;

class OrderNoticeReviewsTest : public app_test::SnapshotSuiteTest {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        std::filesystem::create_directories(model().dataFolder());
    }

    app::AppModel &model() const { return kestrune->model(); }

    std::optional<std::string> review(const OrderNoticeReview &row)
    {
        std::optional<std::string> failure;
        output = run([&](app::AppModel &model, std::string directory, app::WaitSleep sleep) -> app::Task<> {
            try {
                app::Task<> reviewing =
                    captureOrderNoticeReview(model, std::move(directory), row, std::move(sleep));
                co_await reviewing;
            } catch (const std::exception &error) {
                failure = app::AppModel::errorDescription(error);
            }
        });
        return failure;
    }

    QScrollArea *report() const { return reportScrollArea(reviewSheet(model())); }

    std::string fileText(std::string_view name) const
    {
        std::ifstream in(model().dataFolder() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::size_t images() const
    {
        return std::ranges::count_if(names(), [](const std::string &name) { return name.ends_with(".png"); });
    }

    std::string output;
};

struct RowCase {
    const OrderNoticeReview *row;
    const char *exportText;
    const char *stem;
};

TEST_F(OrderNoticeReviewsTest, EachRowCapturesItsDepthsInBothAppearancesAndSavesNothing)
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
        ASSERT_EQ(review(row), std::nullopt) << output;

        std::vector<std::string> expected;
        std::vector<int> reachable;
        for (const int offset : row.offsets) {
            for (const char *appearance : {"light", "dark"})
                expected.push_back(std::string(c.stem) + "-" + std::to_string(offset) + "-" + appearance +
                                   ".png");
            reachable.push_back(offset);
        }
        EXPECT_EQ(capturedNames(output), expected) << output;
        EXPECT_EQ(names(), app_test::withSidecars(expected));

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

        EXPECT_EQ(fileText(row.exportName),
                  std::string("Windows Registry Editor Version 5.00\n\n") + c.exportText);
        EXPECT_TRUE(model().connections().empty());
        EXPECT_FALSE(model().importPreview());
    }
}

TEST_F(OrderNoticeReviewsTest, ASavedSessionOrALostSheetOrReportStopsTheReviewWithTheRowsSentence)
{
    const auto closeSheetAfterPreview = [this](std::chrono::milliseconds pause) {
        if (pause == 300ms)
            model().setImportPreview(std::nullopt);
    };
    const auto emptyReportAfterAppearance = [this](std::chrono::milliseconds pause) {
        if (pause == 200ms && report())
            delete report()->takeWidget();
    };
    const struct {
        const char *name;
        const OrderNoticeReview *row;
        std::function<void(std::chrono::milliseconds)> atPause;
        bool seeded;
        const char *sentence;
        std::size_t images;
    } cases[] = {
        {"cipher, a session saved before", &cipherNoticeReview, {}, true, "Cipher review changed state", 6},
        {"kex, a session saved before", &kexNoticeReview, {}, true, "KEX review changed state", 4},
        {"host key, the sheet closed", &hostKeyNoticeReview, closeSheetAfterPreview, false,
         "HostKey report viewport missing", 0},
        {"kex, the sheet closed", &kexNoticeReview, closeSheetAfterPreview, false,
         "KEX report viewport missing", 0},
        {"cipher, the report emptied", &cipherNoticeReview, emptyReportAfterAppearance, false,
         "Cipher report viewport disappeared", 0},
        {"host key, the report emptied", &hostKeyNoticeReview, emptyReportAfterAppearance, false,
         "HostKey report viewport disappeared", 0},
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
        EXPECT_EQ(review(*c.row), std::optional<std::string>(c.sentence)) << output;
        EXPECT_EQ(images(), c.images);
    }
}

} // namespace
