/*
 * The "configuration-layout" walk in this process over a real KestruneApp's configuration window
 * under the offscreen platform, its pauses taken by the test's own sleep: a clean walk writes its
 * 58 captures with their reports, and a change the test makes to one page in one appearance
 * through that sleep stops the walk at that category before its capture.
 */
#include "app/verification/snapshots/configuration_layout_snapshots.h"

#include "../../../kit/kit_test_support.h"
#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include "app/appearance/appearance.h"
#include "app/application/app_model.h"
#include "app/config/content_view.h"
#include "app/layout/grid_probes.h"
#include "app/shell/kestrune_app.h"
#include "app/tasks/task_sleeps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace {

using app::verification::LayoutViolation;
using namespace std::chrono_literals;

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::set<std::string> namesIn(const std::filesystem::path &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ConfigurationLayoutTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override
    {
        app::GridProbes::forceEnabled(true);
        kestrune = std::make_unique<app::KestruneApp>();
        kestrune->showConfigurationWindow();
        ASSERT_TRUE(app_test::waitUntil(
            [&] { return QApplication::activeWindow() == &kestrune->configurationWindow(); }, 5s));
    }
    void TearDown() override
    {
        kestrune.reset();
        app::setApplicationAppearance(app::Appearance::light);
        app::GridProbes::forceEnabled(std::nullopt);
    }

    // Runs the walk with a sleep that only yields, after calling `atSettle` at each settle; sets
    // `output` and answers the violation's sentence, if the walk stopped on one.
    std::optional<std::string> walk(const std::function<void()> &atSettle = {})
    {
        const app::WaitSleep sleep = [atSettle](std::chrono::milliseconds pause) -> app::Task<> {
            if (pause == 250ms && atSettle)
                atSettle();
            co_await app::yieldOnce();
        };
        testing::internal::CaptureStdout();
        // Caught inside: QCoro::waitFor never returns from a task that throws.
        auto task = [](app::AppModel &model, std::string folder,
                       app::WaitSleep sleep) -> app::Task<std::optional<std::string>> {
            try {
                app::Task<> walking = app::verification::walkConfigurationLayout(model, folder, sleep);
                co_await walking;
            } catch (const LayoutViolation &violation) {
                co_return violation.what();
            }
            co_return std::nullopt;
        }(kestrune->model(), directory().string(), sleep);
        const std::optional<std::string> violation = QCoro::waitFor(task);
        std::fflush(stdout);
        output = testing::internal::GetCapturedStdout();
        return violation;
    }

    std::filesystem::path directory() const { return world.root() / "made" / "snapshots"; }

    app_test::ModelEnvironment world;
    std::unique_ptr<app::KestruneApp> kestrune;
    std::string output;
};

TEST_F(ConfigurationLayoutTest, ACleanWalkCapturesEveryEnabledCategoryTwiceWithTheTwoStates)
{
    ASSERT_EQ(walk(), std::nullopt);
    const std::string &out = output;
    EXPECT_EQ(out.rfind("Configuration content bounds: Optional((556.0, 568.0)); window: (", 0), 0u) << out;
    EXPECT_EQ(occurrences(out, "Configuration content bounds: "), 1u);
    EXPECT_EQ(occurrences(out, " exit=0\n"), 58u);

    const auto names = namesIn(directory());
    std::size_t images = 0;
    for (const std::string &name : names) {
        if (!name.ends_with(".png"))
            continue;
        ++images;
        EXPECT_TRUE(names.count(name.substr(0, name.size() - 4) + "-layout.json")) << name;
        for (const char *unavailable : {"gssapi", "x11", "bugs"})
            EXPECT_EQ(name.find(unavailable), std::string::npos) << name;
    }
    EXPECT_EQ(images, 58u);
    for (const char *name :
         {"session-light.png", "connection-ssh-host keys-light.png", "connection-ssh-host keys-dark.png",
          "window-selection-copy-dark.png", "validation-light.png", "session-serial-dark.png"})
        EXPECT_TRUE(names.count(name)) << name;
    for (const auto &made : {directory(), directory().parent_path()}) {
        struct stat status {};
        ASSERT_EQ(::stat(made.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
    }

    const app::AppModel &model = kestrune->model();
    EXPECT_EQ(model.category(), "Session");
    EXPECT_EQ(model.draft().kind, kit::ConnectionKind::ssh);
    EXPECT_FALSE(model.connectionError());
}

TEST_F(ConfigurationLayoutTest, AChangeOnOnePageStopsTheWalkThereBeforeItsCapture)
{
    QWidget &window = kestrune->configurationWindow();
    auto *mainRow = static_cast<QBoxLayout *>(kestrune->contentView().layout()->itemAt(0)->layout());
    const struct {
        const char *name;
        std::string category;
        app::Appearance appearance;
        std::function<void(bool)> change; // true on the page, false elsewhere
        std::string sentenceStart;
        const char *stoppedAt;
        const char *lastCapture;
    } cases[] = {
        {"the options pane one point wider, in the dark only", "Window/Colours", app::Appearance::dark,
         [mainRow](bool on) { mainRow->setSpacing(on ? 11 : 12); }, "the layout anchor options is (",
         "window-colours-dark.png", "window-selection-copy-dark.png"},
        {"the window moved by a person", "Terminal/Bell", app::Appearance::light,
         [&window](bool on) {
             if (on)
                 window.move(window.pos() + QPoint(1, 0));
         },
         "the window moved to (", "terminal-bell-light.png", "terminal-keyboard-light.png"},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(directory());
        const auto atSettle = [&] {
            c.change(kestrune->model().category() == c.category &&
                     app::applicationAppearance() == c.appearance);
        };
        const std::optional<std::string> violation = walk(atSettle);
        if (!violation) {
            ADD_FAILURE() << c.name << ": the walk went through";
        } else {
            const std::string place =
                " at " + c.category + " (" + std::string(app::appearanceName(c.appearance)) + ")";
            EXPECT_EQ(violation->rfind(c.sentenceStart, 0), 0u) << c.name << ": " << *violation;
            EXPECT_TRUE(violation->ends_with(place)) << c.name << ": " << *violation;
        }
        const auto names = namesIn(directory());
        EXPECT_TRUE(names.count(c.lastCapture)) << c.name;
        EXPECT_FALSE(names.count(c.stoppedAt)) << c.name;
        EXPECT_FALSE(names.count("validation-dark.png")) << c.name;
        EXPECT_EQ(output.find(c.stoppedAt), std::string::npos) << c.name;
        c.change(false);
    }
}

TEST(ConfigurationLayoutTexts, StemsAndTheDiagnosticLine)
{
    EXPECT_EQ(app::verification::categoryStem("Connection/SSH/Host keys"), "connection-ssh-host keys");
    EXPECT_EQ(app::verification::categoryStem("Session"), "session");
    EXPECT_EQ(app::verification::contentBoundsLine(QSize(556, 568), QRect(-3, 40, 556, 590)),
              "Configuration content bounds: Optional((556.0, 568.0)); window: (-3.0, 40.0, 556.0, 590.0)");
    EXPECT_EQ(app::verification::contentBoundsLine(std::nullopt, QRect(0, 0, 10, 20)),
              "Configuration content bounds: nil; window: (0.0, 0.0, 10.0, 20.0)");
}

} // namespace
