/*
 * The "branding" suite (branding_snapshots.h).
 */
#include "app/verification/snapshots/branding_snapshots.h"

#include "app/agent/managed_agent_controller.h"
#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/keys/key_manager_controller.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/window/bring_to_front.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto beforeCapture = 300ms;

struct CategoryCapture {
    std::string_view path;
    std::string_view stem;
};

constexpr std::array<CategoryCapture, 2> categoryCaptures{{
    {"Session", "configuration"},
    {"Connection/SSH/Auth", "authentication"},
}};

template <class Controller>
QWidget *windowOf(const Controller *controller)
{
    return controller ? &controller->window() : nullptr;
}

QWidget *currentTerminalWindow(const AppModel &model)
{
    const TerminalWindowController *controller = model.terminalController();
    return controller ? controller->window() : nullptr;
}

// The settle, then the capture of the window `target` names at that moment (none lets the
// capture pick one). Answers that window, guarded: a capture may outlive it.
Task<QPointer<QWidget>> settleAndCapture(std::string path, std::function<QWidget *()> target, WaitSleep sleep)
{
    co_await sleep(beforeCapture);
    QPointer<QWidget> window = target();
    Task<> capturing = capture(std::move(path), window, true, sleep);
    co_await capturing;
    co_return window;
}

void closeWindow(const QPointer<QWidget> &window)
{
    if (window)
        window->close();
}

// A session without a child in the current terminal window (a new one when there is none),
// showing the banner.
void showBanner(AppModel &model)
{
    auto made = std::make_unique<TerminalSession>(kit::TerminalOptions{});
    QPointer<TerminalSession> session = made.get();
    model.replace(std::move(made), model.terminalController());
    if (session)
        session->feed(brandingBanner);
}

Task<> capturePass(AppModel &model, const std::string &directory, Appearance appearance, WaitSleep sleep)
{
    setApplicationAppearance(appearance);
    const auto image = [&directory, appearance](std::string_view stem) {
        return snapshotImagePath(directory, stem, appearance);
    };

    model.showConfiguration(true);
    for (const CategoryCapture &category : categoryCaptures) {
        model.setCategory(std::string(category.path));
        Task<QPointer<QWidget>> configuration = settleAndCapture(
            image(category.stem), [&model] { return model.configurationWindow(); }, sleep);
        co_await configuration;
    }

    model.showManagedAgent();
    Task<QPointer<QWidget>> agent = settleAndCapture(
        image("agent"), [&model] { return windowOf(model.agentController()); }, sleep);
    closeWindow(co_await agent);

    model.showKeyManager();
    Task<QPointer<QWidget>> keys = settleAndCapture(
        image("keys"), [&model] { return windowOf(model.keyManagerController()); }, sleep);
    closeWindow(co_await keys);

    // A window of the suite's own, not the application's.
    const std::unique_ptr<FileTransferController> transfer = model.makeFileTransferController();
    bringToFront(transfer->window());
    Task<QPointer<QWidget>> transferCapture = settleAndCapture(
        image("transfer"), [&transfer] { return windowOf(transfer.get()); }, sleep);
    closeWindow(co_await transferCapture);

    Task<> terminal = captureTerminalBanner(model, image("terminal"), sleep);
    co_await terminal;

    model.showAbout();
    Task<QPointer<QWidget>> about = settleAndCapture(
        image("about"), [&model] { return model.aboutPanel(); }, sleep);
    closeWindow(co_await about);
}

} // namespace

Task<> captureTerminalBanner(AppModel &model, std::string path, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    showBanner(model);
    Task<QPointer<QWidget>> terminal = settleAndCapture(
        std::move(path), [&model] { return currentTerminalWindow(model); }, std::move(sleep));
    if (const QPointer<QWidget> window = co_await terminal)
        orderOut(*window);
}

Task<> captureBrandingWindows(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        Task<> pass = capturePass(model, directory, appearance, sleep);
        co_await pass;
    }
}

Task<> brandingSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> capturing = captureBrandingWindows(model, directory);
    co_await capturing;
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
