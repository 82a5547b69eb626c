/*
 * TerminalWindowController: building the window (size, cascade, content, hooks), binding it to
 * the current session, the deferred reaction to the session's published changes, window levels
 * with the event-log window following, taskbar attention on a bell, and the close path that
 * answers any open prompt before the model forgets the window.
 */
#include "app/window/terminal_window_controller.h"

#include "app/canvas/terminal_canvas.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/window_level.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

const QString titleSuffix = QStringLiteral(" \u2014 Kestrune");

WindowLevel levelFor(const TerminalSession &session)
{
    return session.options().keepWindowOnTop ? WindowLevel::floating : WindowLevel::normal;
}

} // namespace

QString TerminalWindowController::windowTitle(const std::string &sessionTitle)
{
    // Qt reads "[*]" in a window title as the modified marker; doubled, it stands for itself.
    QString title = QString::fromStdString(sessionTitle);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title + titleSuffix;
}

QPoint TerminalWindowController::cascadeOffset(std::size_t openWindows)
{
    const int step = static_cast<int>(openWindows % cascadeCycle) * cascadeStep;
    return {step, step};
}

TerminalWindowController::TerminalWindowController(TerminalWindowHost &host,
                                                   std::unique_ptr<TerminalSession> session, QObject *parent)
    : QObject(parent), host_(&host), workspace_(std::make_unique<SessionWorkspace>(std::move(session)))
{
    applicationIsActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    requestBellAttention = [this, next = 0]() mutable {
        QApplication::alert(window_.get());
        return ++next;
    };
    // The platform withdraws the attention hint itself once the window is activated; Qt has
    // no call that withdraws it earlier.
    cancelBellAttention = [](int) {};
    newSession = [this] {
        if (host_)
            host_->showConfiguration(true);
    };
    restartSession = [this] {
        if (!host_)
            return;
        host_->activateWindow(*workspace_);
        host_->reconnect();
    };

    window_ = std::make_unique<TerminalHostWindow>();
    window_->setObjectName(QStringLiteral("terminal"));
    // The platform window now, so that the frame margins it knows before mapping size the
    // opening size.
    window_->winId();
    window_->setContentSize({contentWidth, contentHeight}, {minimumWidth, minimumHeight});
    window_->shouldClose = [this] { return windowShouldClose(); };
    window_->willClose = [this] { windowWillClose(); };
    window_->didBecomeKey = [this] { windowDidBecomeKey(); };
    window_->didEndSheet = [this] { windowDidEndSheet(); };
    window_->fullScreenNotice = [this](FullScreenTransition::Notice notice) { fullScreenNotice(notice); };
    window_->didEndLiveResize = [this] { windowDidEndLiveResize(); };

    connect(workspace_.get(), &SessionWorkspace::sessionChanged, this,
            &TerminalWindowController::sessionReplaced);
    observeSession();

    FooterActions actions{[this] { newSession(); }, [this] { restartSession(); }};
    content_ = new TerminalWindowContent(host, *workspace_, std::move(actions), window_.get());
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    const auto attach = [this](TerminalCanvas *canvas) {
        window_->terminalCanvas = canvas;
        canvas->fitsFontOnResize = [window = window_.get()] { return window->shouldFitFontOnResize(); };
        canvas->fullScreenKey = [window = window_.get()](bool isAutoRepeat) {
            return window->takeFullScreenKey(isAutoRepeat);
        };
        canvas->setFocus();
        refreshDraggingMinimum();
    };
    attach(content_->canvas());
    connect(content_, &TerminalWindowContent::canvasChanged, this, attach);

    // Centred, then 24 points right and down per open window, starting again after eight; kept
    // on the screen only when the session asks for an opening size.
    if (QScreen *screen = window_->screen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        const bool keepInside = workspace_->session().options().initialDimensions.has_value();
        positionWindow(frame.topLeft() + cascadeOffset(host.openWindowCount()),
                       keepInside ? std::optional(screen->availableGeometry()) : std::nullopt);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            bellAppActivated();
    });
}

TerminalWindowController::~TerminalWindowController()
{
    // A prompt still up is answered before its session goes.
    verificationPrompts_.cancel();
    authenticationPrompts_.cancel();
    disconnect(sessionObservation_);
}

void TerminalWindowController::observeSession()
{
    installWindowRequests();
    refreshResizePolicy();
    applyInitialDimensions(visibleScreenFrame());
    clearBellAttention();
    seenBellGeneration_ = workspace_->session().bellAttentionGeneration();
    verificationPrompts_.cancel();
    authenticationPrompts_.cancel();
    refreshTitle();
    refreshWindowLevel();
    disconnect(sessionObservation_);
    sessionObservation_ = connect(workspace_.get(), &SessionWorkspace::changed, this,
                                  &TerminalWindowController::sessionPublished);
    refreshDraggingMinimum();
}

void TerminalWindowController::sessionPublished()
{
    // One task for a burst of changes; it runs after the change and reads the state then.
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshScheduled_ = false;
        refreshTitle();
        if (refreshWindowLevel() && host_)
            host_->refreshConfigurationWindowLevel();
        refreshBellAttention();
        refreshPrompts();
        refreshDraggingMinimum();
    });
}

void TerminalWindowController::sessionReplaced()
{
    // The event-log window shows the session it was made for, which is about to go.
    if (eventLogController_ && &eventLogController_->session() != &workspace_->session())
        closeEventLog();
}

void TerminalWindowController::refreshTitle()
{
    if (window_)
        window_->setWindowTitle(windowTitle(workspace_->session().title()));
}

bool TerminalWindowController::refreshWindowLevel()
{
    const WindowLevel level = levelFor(workspace_->session());
    const bool changed = window_ ? setWindowLevel(*window_, level) : true;
    if (eventLogController_)
        setWindowLevel(eventLogController_->window(), level);
    return changed;
}

void TerminalWindowController::closeEventLog()
{
    if (!eventLogController_)
        return;
    eventLogController_->window().close();
    eventLogController_.reset();
}

void TerminalWindowController::refreshPrompts()
{
    if (!window_)
        return;
    verificationPrompts_.refresh(&workspace_->session(), window_.get());
    authenticationPrompts_.refresh(&workspace_->session(), window_.get());
}

void TerminalWindowController::refreshBellAttention()
{
    const TerminalSession &session = workspace_->session();
    const std::uint64_t current = session.bellAttentionGeneration();
    const std::uint64_t previous = std::exchange(seenBellGeneration_, current);
    const bool listed = host_ && host_->isListed(this);
    if (session.options().dockBounceOnBell && session.isRunning() && !applicationIsActive() && listed) {
        if (current != previous && !bellAttentionRequest_)
            bellAttentionRequest_ = requestBellAttention();
        return;
    }
    clearBellAttention();
}

void TerminalWindowController::clearBellAttention()
{
    seenBellGeneration_ = workspace_->session().bellAttentionGeneration();
    if (const std::optional<int> request = std::exchange(bellAttentionRequest_, std::nullopt))
        cancelBellAttention(*request);
}

void TerminalWindowController::bellAppActivated() { clearBellAttention(); }

void TerminalWindowController::windowDidBecomeKey()
{
    clearBellAttention();
    if (host_)
        host_->activate(*this);
    refreshPrompts();
}

void TerminalWindowController::windowDidEndSheet()
{
    // The sheet is still being taken apart when its window hears of it.
    QTimer::singleShot(0, this, &TerminalWindowController::refreshPrompts);
}

bool TerminalWindowController::windowShouldClose()
{
    if (!host_ || std::exchange(closeConfirmed_, false))
        return true;
    QPointer<TerminalWindowController> self = this;
    return host_->confirmReplacement(&workspace_->session(), window_.get(), [self] {
        if (!self)
            return;
        self->closeConfirmed_ = true;
        self->window_->close();
    });
}

void TerminalWindowController::windowWillClose()
{
    clearBellAttention();
    verificationPrompts_.cancel();
    authenticationPrompts_.cancel();
    closeEventLog();
    if (host_)
        host_->removeWindow(*this);
}

} // namespace app
