/*
 * The capture routine in this process under the offscreen platform: its pauses counted through
 * an injected sleep, its lines read from standard output. The focus rounds with a window that
 * takes the focus, one that another window keeps the focus from and one with a sheet, the choice of target, and the
 * broker's road against a python3 broker on a folder of the test's own.
 */
#include "app/verification/core/window_capture_broker.h"
#include "app/verification/core/window_capture_routine.h"

#include "../../../kit/kit_test_support.h"
#include "../../layout/layout_report_reading.h"
#include "../../qt_application.h"

#include "app/layout/grid_probes.h"
#include "app/tasks/task_sleeps.h"

#include "kit/base/json_coding.h"
#include "kit/base/uuid.h"
#include "../../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QProcess>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace {

using app::verification::CaptureOutcome;
using namespace std::chrono_literals;

// Records each pause and only yields, so the rounds run at once; `atPause` runs first.
struct CountedSleeps {
    std::vector<std::chrono::milliseconds> pauses;
    std::function<void()> atPause;

    app::WaitSleep sleep()
    {
        return [this](std::chrono::milliseconds pause) -> app::Task<> {
            pauses.push_back(pause);
            if (atPause)
                atPause();
            co_await app::yieldOnce();
        };
    }
};

std::vector<std::chrono::milliseconds> repeated(std::chrono::milliseconds pause, int times)
{
    return std::vector<std::chrono::milliseconds>(times, pause);
}

std::vector<std::chrono::milliseconds> operator+(std::vector<std::chrono::milliseconds> a,
                                                 const std::vector<std::chrono::milliseconds> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::chrono::milliseconds> settle{150ms, 100ms};

struct CaptureRun {
    CaptureOutcome outcome;
    std::string out;
};

CaptureRun runCapture(const std::string &path, QWidget *window, bool requireFocus, app::WaitSleep sleep = {})
{
    testing::internal::CaptureStdout();
    auto task = app::verification::tryCapture(path, window, requireFocus, std::move(sleep));
    const CaptureOutcome outcome = QCoro::waitFor(task);
    std::fflush(stdout);
    return {outcome, testing::internal::GetCapturedStdout()};
}

class CaptureRoutineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override
    {
        app::GridProbes::forceEnabled(true);
        ::unsetenv("APP_CAPTURE_BROKER_DIR");
    }
    void TearDown() override
    {
        app::GridProbes::forceEnabled(std::nullopt);
        ::unsetenv("APP_CAPTURE_BROKER_DIR");
    }

    std::string image(const std::string &name) const { return (folder.path() / name).string(); }

    kit_test::TemporaryFolder folder;
    CountedSleeps sleeps;
};

TEST_F(CaptureRoutineTest, AWindowThatTakesTheFocusIsCapturedAfterTheSettleAlone)
{
    QWidget window;
    window.resize(240, 160);
    window.show();
    ASSERT_TRUE(app_test::waitUntil([&] { return QApplication::activeWindow() == &window; }, 5s));

    const CaptureRun run = runCapture(image("focused.png"), &window, true, sleeps.sleep());
    EXPECT_EQ(run.outcome, CaptureOutcome::captured);
    EXPECT_EQ(run.out, "SNAPSHOT " + image("focused.png") + " exit=0\n");
    EXPECT_EQ(sleeps.pauses, settle);
    EXPECT_EQ(QImage(QString::fromStdString(image("focused.png"))).size(),
              window.size() * window.devicePixelRatio());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "focused-layout.json"));
}

TEST_F(CaptureRoutineTest, AWindowThatAnotherKeepsFromTheFocus)
{
    QWidget other;
    other.show();
    QWidget kept;
    kept.resize(200, 100);
    // Someone brings the other window back at every pause, after each of the capture's requests.
    sleeps.atPause = [&other] { other.activateWindow(); };

    // Not required: one round of ten checks, no waiting line, then the capture.
    const CaptureRun optional = runCapture(image("optional.png"), &kept, false, sleeps.sleep());
    EXPECT_EQ(optional.outcome, CaptureOutcome::captured);
    EXPECT_EQ(optional.out, "SNAPSHOT " + image("optional.png") + " exit=0\n");
    EXPECT_EQ(sleeps.pauses, repeated(100ms, 10) + settle);

    // Required: three rounds, each with its waiting line, then the failure; nothing written.
    sleeps.pauses.clear();
    const CaptureRun required = runCapture(image("required.png"), &kept, true, sleeps.sleep());
    EXPECT_EQ(required.outcome, CaptureOutcome::failed);
    const std::string waiting = "SNAPSHOT waiting for active window " + image("required.png") + "\n";
    EXPECT_EQ(required.out, waiting + waiting + waiting + "SNAPSHOT failed " + image("required.png") + "\n");
    EXPECT_EQ(sleeps.pauses, repeated(100ms, 30));
    EXPECT_FALSE(std::filesystem::exists(image("required.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "required-layout.json"));
}

TEST_F(CaptureRoutineTest, ASheetGetsTheFocusAndThePictureIsTheParentsWithTheSheetOverIt)
{
    QWidget window;
    window.setFixedSize(400, 300);
    window.show();
    QWidget elsewhere;
    elsewhere.show();
    auto *sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->resize(120, 80);
    sheet->open();
    elsewhere.activateWindow();
    ASSERT_TRUE(app_test::waitUntil([&] { return QApplication::activeWindow() == &elsewhere; }, 5s));

    const CaptureRun run = runCapture(image("sheet.png"), &window, true, sleeps.sleep());
    EXPECT_EQ(run.outcome, CaptureOutcome::captured);
    EXPECT_EQ(run.out, "SNAPSHOT focus parent=false sheet=false active=true\n"
                       "SNAPSHOT " +
                           image("sheet.png") + " exit=0\n");
    EXPECT_EQ(QApplication::activeWindow(), sheet);
    EXPECT_EQ(QImage(QString::fromStdString(image("sheet.png"))).size(),
              window.size() * window.devicePixelRatio());
    const auto report = app_test::readLayoutReport(folder.path() / "sheet-layout.json");
    EXPECT_EQ(report["window"], (kit::Json{{"width", 400}, {"height", 300}}));
}

TEST_F(CaptureRoutineTest, WithoutAWindowThePlainTopLevelWindowIsTheTarget)
{
    ASSERT_EQ(app::verification::captureTarget(nullptr), nullptr) << "a window left by another test";
    QDialog dialog;
    dialog.show();
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    // No plain window: nothing happens at all.
    const CaptureRun none = runCapture(image("none.png"), nullptr, true, sleeps.sleep());
    EXPECT_EQ(none.outcome, CaptureOutcome::noTarget);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(sleeps.pauses.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    QWidget plain;
    plain.show();
    EXPECT_EQ(app::verification::captureTarget(nullptr), &plain);
    EXPECT_EQ(app::verification::captureTarget(&dialog), &dialog) << "a given window is taken as it is";
}

TEST(CaptureBrokerRules, TheBrokerIsAskedOnlyWhenItsFolderAndTheImageLieUnderTheTemporaryRoot)
{
    const struct {
        std::optional<std::string> folder;
        std::string image;
        bool broker;
    } cases[] = {
        {"/tmp/broker", "/tmp/run/shot.png", true},  {std::nullopt, "/tmp/run/shot.png", false},
        {"/tmp/broker", "/var/tmp/shot.png", false}, {"/var/tmp/broker", "/tmp/run/shot.png", false},
        {"/tmp", "/tmp/run/shot.png", false},        {"/tmp/", "/tmp/run/shot.png", false},
        {"/tmp/../etc", "/tmp/run/shot.png", false}, {"/tmp/broker", "/tmp/run/../../etc/shot.png", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::verification::brokerFolderFor(c.folder, c.image).has_value(), c.broker)
            << c.folder.value_or("(none)") << " " << c.image;
}

TEST(CaptureBrokerRules, OnlyAnObjectOfIntegersWithExitCodeZeroMeansTheImageWasTaken)
{
    const struct {
        const char *result;
        bool taken;
    } cases[] = {
        {R"({"exitCode":0})", true},
        {R"({"exitCode":0,"signal":3})", true},
        {R"({"exitCode":1})", false},
        {R"({"exitCode":0,"note":"ok"})", false},
        {R"({"exitCode":0.0})", false},
        {R"({"exitCode":"0"})", false},
        {R"({"status":0})", false},
        {R"([0])", false},
        {R"(0)", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::verification::brokerTookImage(kit::Json::parse(c.result)), c.taken) << c.result;
}

// A python3 broker on a folder of the test's own under /tmp, stopped by its pid.
class FakeBroker {
public:
    FakeBroker(const std::filesystem::path &folder, const QStringList &answers)
    {
        process_.start(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QString::fromStdString(test_support::testData() + "/fake_capture_broker.py"),
                        QString::fromStdString(folder.string())} +
                answers);
        if (!process_.waitForStarted(10'000))
            throw std::runtime_error("the broker did not start");
    }
    ~FakeBroker()
    {
        process_.kill();
        process_.waitForFinished(10'000);
    }

private:
    QProcess process_;
};

class CaptureBrokerTest : public CaptureRoutineTest {
protected:
    void SetUp() override
    {
        CaptureRoutineTest::SetUp();
        std::filesystem::create_directory(brokerFolder());
        ::setenv("APP_CAPTURE_BROKER_DIR", brokerFolder().c_str(), 1);
        window.resize(200, 120);
        window.show();
        ASSERT_TRUE(app_test::waitUntil([&] { return QApplication::activeWindow() == &window; }, 5s));
    }

    std::filesystem::path brokerFolder() const { return folder.path() / "broker"; }

    // The folder's names without their extension, each with its request's text.
    std::map<std::string, std::string> requests() const
    {
        std::map<std::string, std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(brokerFolder()))
            if (entry.path().extension() == ".json")
                found.emplace(entry.path().stem().string(), kit_test::readFile(entry.path()));
        return found;
    }

    QWidget window;
};

TEST_F(CaptureBrokerTest, ARefusalIsRetriedSilentlyWithANewRequestAndBothFilesStay)
{
    FakeBroker broker(brokerFolder(), {"1", "0"});
    const std::string path = image("brokered.png");
    const CaptureRun run = runCapture(path, &window, true);
    EXPECT_EQ(run.outcome, CaptureOutcome::captured);
    EXPECT_EQ(run.out, "SNAPSHOT " + path + " exit=0\n");

    const auto made = requests();
    ASSERT_EQ(made.size(), 2u);
    for (const auto &[id, text] : made) {
        EXPECT_EQ(id.size(), 36u);
        const auto parsed = kit::Uuid::parse(id);
        ASSERT_TRUE(parsed) << id;
        EXPECT_EQ(parsed->text(), id) << "upper case";
        EXPECT_EQ(kit::Json::parse(text),
                  (kit::Json{{"window", static_cast<std::uint64_t>(window.winId())}, {"path", path}}));
        EXPECT_TRUE(std::filesystem::is_regular_file(brokerFolder() / (id + ".result")));
    }
    // The broker takes the picture: the application wrote only the layout report.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "brokered-layout.json"));
}

TEST_F(CaptureBrokerTest, ThreeFailedAttemptsEndInTheFailedLine)
{
    FakeBroker broker(brokerFolder(), {"invalid", "1", "none"});
    const std::string path = image("refused.png");
    const CaptureRun run = runCapture(path, &window, true);
    EXPECT_EQ(run.outcome, CaptureOutcome::failed);
    const auto made = requests();
    ASSERT_EQ(made.size(), 3u);
    std::string missing;
    for (const auto &[id, text] : made)
        if (!std::filesystem::exists(brokerFolder() / (id + ".result")))
            missing = (brokerFolder() / (id + ".result")).string();
    ASSERT_FALSE(missing.empty());
    std::string invalid;
    for (const auto &[id, text] : made)
        if (kit_test::readFile(brokerFolder() / (id + ".result")) == "{exitCode: 0")
            invalid = (brokerFolder() / (id + ".result")).string();
    ASSERT_FALSE(invalid.empty());
    EXPECT_EQ(run.out, "SNAPSHOT broker error The fixture file " + invalid +
                           " is not valid JSON.\n"
                           "SNAPSHOT broker error The fixture file " +
                           missing +
                           " cannot be opened: No such file or directory.\n"
                           "SNAPSHOT failed " +
                           path + "\n");
}

} // namespace
