/*
 * The settings gallery in this process: both passes write exactly their 36 images each with
 * its sidecar, the saved-sessions file stays byte for byte as it was, the three refused saves
 * leave their sentences while they are pictured, the system clipboard is untouched, and the
 * last capture of a terminal is the ended serial session's window, kept open.
 */
#include "app/verification/snapshots/settings_gallery.h"

#include "snapshot_suite_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> stems{"session",
                                     "logging",
                                     "emulation",
                                     "keyboard",
                                     "bell",
                                     "features",
                                     "scrollback",
                                     "appearance",
                                     "behaviour",
                                     "translation",
                                     "selection",
                                     "copy",
                                     "colours",
                                     "data",
                                     "credentials",
                                     "serial",
                                     "keypad-application",
                                     "keypad-nethack",
                                     "font-saved",
                                     "font-missing",
                                     "font-large",
                                     "font-terminal",
                                     "font-error",
                                     "selection-custom",
                                     "selection-terminal",
                                     "translation-custom",
                                     "translation-terminal",
                                     "logging-error",
                                     "logging-none",
                                     "validation",
                                     "settings-error",
                                     "terminal",
                                     "custom-terminal",
                                     "logging-failure",
                                     "failure",
                                     "settings"};

std::size_t index(const std::string &stem)
{
    return static_cast<std::size_t>(std::find(stems.begin(), stems.end(), stem) - stems.begin());
}

struct Moment {
    std::optional<std::string> error;
    bool terminalShown = false;
    std::string terminalState;
    std::string terminalTitle;
    std::string activeTitle;
};

Moment moment(const app::AppModel &model)
{
    Moment now;
    now.error = model.connectionError();
    if (const app::TerminalWindowController *controller = model.terminalController()) {
        now.terminalShown = controller->window() && controller->window()->isVisible();
        const app::TerminalSession &session = controller->workspace().session();
        now.terminalState = session.state();
        now.terminalTitle = session.title();
    }
    if (const QWidget *active = QApplication::activeWindow())
        now.activeTitle = active->windowTitle().toStdString();
    return now;
}

std::string contents(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsGalleryTest : public app_test::SnapshotSuiteTest {};

TEST_F(SettingsGalleryTest, BothPassesPictureEveryStateAndWriteNoSavedSession)
{
    app_test::writeSessions(world.connectionsFile(), {app_test::sshProfile("Kept", "kept.example.com")});
    const std::string saved = contents(world.connectionsFile());
    ASSERT_FALSE(saved.empty());
    const QString clipboard = QStringLiteral("before the gallery");
    QGuiApplication::clipboard()->setText(clipboard);
    startApplication();

    // Each capture settles once with 150 ms: what the model and the windows hold then, per capture.
    std::vector<Moment> moments;
    atPause = [this, &moments](std::chrono::milliseconds pause) {
        if (pause == 150ms)
            moments.push_back(moment(kestrune->model()));
    };
    const std::string out = run(app::verification::captureSettingsGallery);

    std::vector<std::string> images;
    for (const char *appearance : {"light", "dark"})
        for (const std::string &stem : stems)
            images.push_back(stem + "-" + appearance + ".png");
    EXPECT_EQ(capturedNames(out), images) << out;
    EXPECT_EQ(names(), app_test::withSidecars(images));

    EXPECT_EQ(contents(world.connectionsFile()), saved);
    const app::AppModel &model = kestrune->model();
    ASSERT_EQ(model.connections().size(), 2u);
    EXPECT_EQ(model.connections()[0].name, "Development");
    EXPECT_EQ(model.connections()[1].name, "Router console");

    EXPECT_EQ(QGuiApplication::clipboard()->text(), clipboard);
    EXPECT_EQ(model.terminalWindows().size(), 3u) << "the preview window and one serial window for each pass";

    ASSERT_EQ(moments.size(), images.size());
    const std::string scrollbackRefusal = moments[index("settings-error")].error.value_or("");
    for (std::size_t pass = 0; pass < 2; ++pass) {
        const auto at = [&](const std::string &stem) { return moments[pass * stems.size() + index(stem)]; };
        EXPECT_EQ(at("font-error").error, "Font size must be between 6 and 72 points.");
        EXPECT_EQ(at("logging-error").error, "Choose an absolute log file path, without control "
                                             "characters, shorter than 4096 bytes.");
        EXPECT_EQ(at("validation").error, "Enter a host name or device path.");
        EXPECT_NE(scrollbackRefusal.find("crollback"), std::string::npos) << scrollbackRefusal;
        EXPECT_EQ(at("settings-error").error, scrollbackRefusal);
        EXPECT_EQ(at("logging-none").error, std::nullopt);
        // "failure": the serial session's own window, its session ended, the window still open.
        const Moment failure = at("failure");
        EXPECT_TRUE(failure.terminalShown) << pass;
        EXPECT_EQ(failure.terminalState.rfind("Session ended", 0), 0u) << failure.terminalState;
        EXPECT_EQ(failure.terminalTitle, "Unavailable serial device") << pass;
        EXPECT_EQ(at("settings").activeTitle, "Settings");
        EXPECT_EQ(at("terminal").terminalState, "Ready");
    }
}

} // namespace
