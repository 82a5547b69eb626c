/*
 * The settings gallery in this process: both passes write exactly their 36 images each with
 * its sidecar, the saved-sessions file stays byte for byte as it was, the three refused saves
 * leave their sentences while they are pictured, the system clipboard is untouched, and the
 * last capture of a terminal is the ended serial session's window, kept open.
 */
#include "app/verification/settings_gallery.h"

#include "snapshot_suite_fixture.h"

#include "../../kit/kit_test_support.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QClipboard>
#include <QGuiApplication>

#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> stems{
    "session", "logging", "emulation", "keyboard", "bell", "features", "scrollback", "appearance",
    "behaviour", "translation", "selection", "copy", "colours", "data", "credentials", "serial",
    "keypad-application", "keypad-nethack", "font-saved", "font-missing", "font-large",
    "font-terminal", "font-error", "selection-custom", "selection-terminal", "translation-custom",
    "translation-terminal", "logging-error", "logging-none", "validation", "settings-error",
    "terminal", "custom-terminal", "logging-failure", "failure", "settings"};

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

    std::set<std::string> errorsShown;
    atPause = [this, &errorsShown](std::chrono::milliseconds) {
        if (const auto &error = kestrune->model().connectionError())
            errorsShown.insert(*error);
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

    EXPECT_TRUE(errorsShown.count("Font size must be between 6 and 72 points."));
    EXPECT_TRUE(errorsShown.count("Choose an absolute log file path, without control characters, "
                                  "shorter than 4096 bytes."));
    EXPECT_TRUE(errorsShown.count("Enter a host name or device path."));
    EXPECT_EQ(errorsShown.size(), 4u) << "the scrollback refusal is the fourth sentence";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), clipboard);

    // The dark pass's "failure": the serial session in a window of its own, ended and still open.
    app::TerminalWindowController *controller = model.terminalController();
    ASSERT_NE(controller, nullptr);
    app::TerminalSession *session = model.session();
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(session->eventLog().events().back().message.rfind("Session ended", 0), 0u);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(model.terminalWindows().size(), 3u)
        << "the preview window and one serial window for each pass";
}

} // namespace
