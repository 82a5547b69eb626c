/*
 * The settings window of a capture (settings_capture.h).
 */
#include "app/verification/snapshots/settings_capture.h"

#include "app/application/app_model.h"
#include "app/preferences/settings_view.h"
#include "app/tasks/task_sleeps.h"
#include "app/updates/app_updates.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/window_capture_routine.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto beforeCapture = 300ms;

// Titled and closable, nothing else.
constexpr Qt::WindowFlags settingsWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

void centre(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

Task<> captureSettings(AppModel &model, std::string path, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    // With APP_STORE set nothing reads or writes these settings; they stay out of the user's.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kestrune-verification"),
                       QStringLiteral("updates"));
    AppUpdates updates(AppUpdates::buildFeedValue(), QProcessEnvironment::systemEnvironment(), settings);
    QWidget window(nullptr, settingsWindowFlags);
    window.setWindowTitle(QStringLiteral("Settings"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new SettingsView(model.configuration(), updates);
    layout->addWidget(form);
    window.resize(window.sizeHint());
    centre(window);
    makeKeyAndFront(window);

    co_await sleep(beforeCapture);
    // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
    Task<> capturing = capture(std::move(path), &window, true, sleep);
    co_await capturing;
    window.hide();
}

} // namespace app::verification
