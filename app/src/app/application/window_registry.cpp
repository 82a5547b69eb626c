/*
 * WindowRegistry (window_registry.h): the list of TerminalWindowControllers, putting a session
 * into a new or reused window, the current window and session, the close question for a running
 * session, removing a closed window, stopping every session, and the configuration window's
 * visibility and level over the terminal windows' levels (window/window_level.h).
 */
#include "app/application/window_registry.h"

#include "app/session/session_workspace.h"
#include "app/window/bring_to_front.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/window_level.h"

#include <QPushButton>

#include <algorithm>

namespace app {

namespace {

constexpr int disconnectResponse = 1000;

} // namespace

WindowRegistry::WindowRegistry(TerminalWindowHost &host, Presenter present, bool quietClose, QObject *parent)
    : QObject(parent), host_(host), present_(std::move(present)), quietClose_(quietClose)
{
}

WindowRegistry::~WindowRegistry() = default;

TerminalWindowController *WindowRegistry::current() const { return current_; }

TerminalSession *WindowRegistry::session() const { return session_; }

SessionWorkspace *WindowRegistry::currentWorkspace() const
{
    return current_ ? &current_->workspace() : nullptr;
}

void WindowRegistry::setSession(TerminalSession *session)
{
    emit objectWillChange();
    session_ = session;
    emit sessionChanged();
}

TerminalWindowController *WindowRegistry::windowShowing(const TerminalSession &session) const
{
    for (const auto &controller : windows_)
        if (&controller->workspace().session() == &session)
            return controller.get();
    return nullptr;
}

TerminalWindowController &WindowRegistry::add(std::unique_ptr<TerminalWindowController> controller)
{
    windows_.push_back(std::move(controller));
    return *windows_.back();
}

bool WindowRegistry::isListed(const TerminalWindowController *controller) const
{
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const auto &each) { return each.get() == controller; });
}

TerminalWindowController &WindowRegistry::replace(std::unique_ptr<TerminalSession> session,
                                                  TerminalWindowController *window)
{
    if (window) {
        SessionWorkspace &workspace = window->workspace();
        workspace.session().stop();
        // The old session may be the sender of what led here; it goes once control returns.
        workspace.replaceSession(std::move(session)).release()->deleteLater();
        window->observeSession();
    } else {
        window = &add(std::make_unique<TerminalWindowController>(host_, std::move(session)));
    }
    refreshWindowLevels();
    activate(*window);
    present_(*window);
    return *window;
}

void WindowRegistry::activate(TerminalWindowController &controller)
{
    if (!isListed(&controller))
        return;
    current_ = &controller;
    setSession(&controller.workspace().session());
    QObject::disconnect(currentWorkspaceObservation_);
    currentWorkspaceObservation_ = QObject::connect(&controller.workspace(), &SessionWorkspace::changed, this,
                                                    &WindowRegistry::objectWillChange);
}

void WindowRegistry::activateWindow(const SessionWorkspace &workspace)
{
    for (const auto &controller : windows_)
        if (&controller->workspace() == &workspace) {
            activate(*controller);
            return;
        }
}

bool WindowRegistry::confirmReplacement(TerminalSession *session, QWidget *window,
                                        std::function<void()> confirmed) const
{
    if (!session || !session->isRunning() || !session->options().warnOnClose || quietClose_)
        return true;
    auto *sheet = new PromptSheet(window, SheetStyle::warning, "Disconnect the current session?",
                                  "Commands in this session may stop when it disconnects.");
    QPushButton *disconnect = sheet->addButton("Disconnect and Continue", disconnectResponse);
    sheet->addButton("Cancel", disconnectResponse + 1);
    sheet->setDefaultButton(disconnect);
    QObject::connect(sheet, &QDialog::finished, sheet, [run = std::move(confirmed)](int response) {
        if (response == disconnectResponse && run)
            run();
    });
    sheet->begin();
    return false;
}

bool WindowRegistry::remove(TerminalWindowController &controller)
{
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [&](const auto &each) { return each.get() == &controller; });
    controller.workspace().session().stop();
    if (found == windows_.end())
        return false;
    // The controller is inside its own close notice: it goes once that has returned, or with the
    // registry if that goes first, since its session would tick on with a host that is gone.
    TerminalWindowController *closing = found->release();
    closing->setParent(this);
    closing->deleteLater();
    windows_.erase(found);
    refreshWindowLevels();

    if (current_ != &controller)
        return false;
    current_ = nullptr;
    setSession(nullptr);
    QObject::disconnect(currentWorkspaceObservation_);
    if (windows_.empty())
        return true;
    TerminalWindowController &last = *windows_.back();
    activate(last);
    bringToFront(*last.window());
    return false;
}

void WindowRegistry::disconnectAll()
{
    for (const auto &controller : windows_)
        controller->workspace().session().stop();
}

std::vector<TerminalSession *> WindowRegistry::runningSessions() const
{
    std::vector<TerminalSession *> running;
    for (const auto &controller : windows_)
        if (controller->workspace().session().isRunning())
            running.push_back(&controller->workspace().session());
    return running;
}

void WindowRegistry::setConfigurationWindow(QWidget *window)
{
    configurationWindow_ = window;
    refreshWindowLevels();
}

void WindowRegistry::refreshWindowLevels()
{
    for (const auto &controller : windows_)
        controller->refreshWindowLevel();
    refreshConfigurationWindowLevel();
}

void WindowRegistry::refreshConfigurationWindowLevel()
{
    if (!configurationWindow_)
        return;
    const bool onTop = std::any_of(windows_.begin(), windows_.end(), [](const auto &each) {
        return each->workspace().session().options().keepWindowOnTop;
    });
    setWindowLevel(*configurationWindow_, onTop ? WindowLevel::floating : WindowLevel::normal);
}

void WindowRegistry::showConfigurationWindow()
{
    if (configurationWindow_)
        bringToFront(*configurationWindow_);
}

void WindowRegistry::hideConfigurationWindow()
{
    if (configurationWindow_)
        configurationWindow_->hide();
}

} // namespace app
