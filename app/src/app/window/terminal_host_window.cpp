/*
 * TerminalHostWindow: zoom with the content laid out on both sides of it, the font-fitting
 * answer, full-screen changes with their notices and their settling, the size constraints, and
 * the close, activation and sheet-removal notices passed to the controller's hooks. (A focused canvas
 * takes its own chords ahead of shortcuts.)
 */
#include "app/window/terminal_host_window.h"

#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_source.h"

#include "kit/records/terminal_options.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace app {

namespace {

void layOut(QWidget &window)
{
    if (QLayout *layout = window.layout())
        layout->activate();
}

bool finishesChange(FullScreenTransition::Notice notice)
{
    return notice == FullScreenTransition::Notice::didEnter ||
           notice == FullScreenTransition::Notice::didExit;
}

} // namespace

TerminalHostWindow::TerminalHostWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), liveResize_(new QTimer(this)), zoomSettle_(new QTimer(this))
{
    zoomSettle_->setSingleShot(true);
    zoomSettle_->setInterval(zoomSettleMilliseconds);
    connect(zoomSettle_, &QTimer::timeout, this, [this] { performingZoom = false; });
    liveResizeModifiers = [](const TerminalHostWindow &window) -> std::optional<Qt::KeyboardModifiers> {
        if (!window.isInLiveResize())
            return std::nullopt;
        return QGuiApplication::queryKeyboardModifiers();
    };
    liveResize_->setSingleShot(true);
    liveResize_->setInterval(liveResizeQuietMilliseconds);
    connect(liveResize_, &QTimer::timeout, this, [this] {
        if (didEndLiveResize)
            didEndLiveResize();
    });
}

bool TerminalHostWindow::isInLiveResize() const { return liveResize_->isActive(); }

void TerminalHostWindow::zoom()
{
    if (!canZoom())
        return;
    layOut(*this);
    // The state change marks the zoom; its resize usually comes later from the platform.
    setWindowState(windowState() ^ Qt::WindowMaximized);
    layOut(*this);
}

bool TerminalHostWindow::canZoom() const { return resizable_ && !isFullScreen(); }

bool TerminalHostWindow::shouldFitFontOnResize() const
{
    if (changingFullScreen || isFullScreen())
        return false;
    if (performingZoom)
        return true;
    const std::optional<Qt::KeyboardModifiers> held =
        liveResizeModifiers ? liveResizeModifiers(*this) : std::nullopt;
    return held && held->testFlag(Qt::AltModifier);
}

void TerminalHostWindow::toggleFullScreen()
{
    const bool enter = fullScreen_.state() == FullScreenTransition::State::normal;
    const FullScreenTransition::Notices will = fullScreen_.request(enter);
    if (will.empty())
        return;
    announce(will);
    // Qt reports the new state from inside this call; a request it did not take fails.
    setWindowState(enter ? windowState() | Qt::WindowFullScreen : windowState() & ~Qt::WindowFullScreen);
    announce(fullScreen_.settle());
}

bool TerminalHostWindow::takeFullScreenKey(bool isAutoRepeat)
{
    if (!resizable_ && !isFullScreen())
        return false;
    if (!isAutoRepeat && !changingFullScreen)
        toggleFullScreen();
    return true;
}

void TerminalHostWindow::announce(const FullScreenTransition::Notices &notices)
{
    for (const FullScreenTransition::Notice notice : notices) {
        // Full screen needs the window free of a fixed size; leaving it brings that back.
        applySizeConstraints();
        if (fullScreenNotice)
            fullScreenNotice(notice);
    }
}

void TerminalHostWindow::setResizable(bool resizable)
{
    if (resizable_ && !resizable)
        contentSize_ = size() - menuBarExtent();
    resizable_ = resizable;
    applySizeConstraints();
    showMaximizeButton(resizable);
}

void TerminalHostWindow::showMaximizeButton(bool shown)
{
    // On the platform handle, as the window level is: QWidget::setWindowFlags would re-create
    // and hide a shown window and drop the flags kept there.
    if (!windowHandle())
        winId();
    QWindow &platform = *windowHandle();
    platform.setFlags(platform.flags().setFlag(Qt::WindowMaximizeButtonHint, shown));
}

void TerminalHostWindow::setContentSize(QSize size, QSize minimum)
{
    const QScopedValueRollback applying(applyingSize_, true);
    contentSize_ = size;
    minimumContent_ = minimum;
    // A size the application sets may be below what the user could drag to.
    if (draggingMinimum_)
        draggingMinimum_ = draggingMinimum_->boundedTo(size);
    applySizeConstraints();
    resize(size + menuBarExtent());
}

void TerminalHostWindow::setDraggingMinimum(std::optional<QSize> size)
{
    // Never more than the window has now, which would grow it at once.
    draggingMinimum_ = size ? std::optional(size->boundedTo(this->size())) : std::nullopt;
    applySizeConstraints();
}

void TerminalHostWindow::applySizeConstraints()
{
    const QScopedValueRollback applying(applyingSize_, true);
    const bool free = isFullScreen() || fullScreen_.state() != FullScreenTransition::State::normal;
    const QSize extent = menuBarExtent();
    if (!resizable_ && !free && contentSize_.isValid()) {
        setFixedSize(contentSize_ + extent);
        return;
    }
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The dragging minimum is a whole window's already.
    const QSize minimum = minimumContent_ + extent;
    setMinimumSize(draggingMinimum_ ? minimum.expandedTo(*draggingMinimum_) : minimum);
}

void TerminalHostWindow::setMenuBar(QWidget *bar)
{
    const QSize content = resizable_ ? size() : contentSize_;
    layout()->setMenuBar(bar);
    // A window that is being shown has shown its children already.
    bar->show();
    setContentSize(content, minimumContent_);
}

QSize TerminalHostWindow::menuBarExtent() const
{
    const QWidget *bar = layout() ? layout()->menuBar() : nullptr;
    return {0, bar ? bar->sizeHint().height() : 0};
}

void TerminalHostWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    stateResizePending_ = true;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    const bool zoomed = (before ^ windowState()).testFlag(Qt::WindowMaximized) &&
                        !(before | windowState()).testFlag(Qt::WindowFullScreen);
    if (zoomed) {
        performingZoom = true;
        zoomSettle_->start();
    }
    const QRect geometryBefore = geometry();
    const FullScreenTransition::Notices notices = fullScreen_.reached(isFullScreen());
    announce(notices);
    if (std::ranges::any_of(notices, finishesChange))
        awaitSettle(isFullScreen(), geometryBefore);
}

void TerminalHostWindow::awaitSettle(bool fullScreen, QRect before)
{
    if (fullScreen)
        geometryOutsideFullScreen_ = before;
    const QScreen *on = screen();
    const QRect target = fullScreen ? (on ? on->geometry() : geometry()) : geometryOutsideFullScreen_;
    settling_ = Settling{fullScreen, target};
    settleOnceThere();
}

void TerminalHostWindow::settleOnceThere()
{
    // A window manager may resize and move the window in separate steps; the events of one
    // step are all delivered before the next turn.
    if (settling_ && geometry() == settling_->target)
        QTimer::singleShot(0, this, &TerminalHostWindow::finishSettling);
}

void TerminalHostWindow::finishSettling()
{
    if (!settling_ || geometry() != settling_->target)
        return;
    const bool fullScreen = std::exchange(settling_, std::nullopt)->fullScreen;
    emit fullScreenSettled(fullScreen);
}

void TerminalHostWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first resize after a window-state change is that change's.
    const bool followsStateChange = std::exchange(stateResizePending_, false);
    const bool byUser = !applyingSize_ && event->size() != contentSize_ + menuBarExtent() &&
                        !followsStateChange && windowState() == Qt::WindowNoState && !performingZoom &&
                        fullScreen_.state() == FullScreenTransition::State::normal && isVisible();
    if (byUser)
        liveResize_->start();
    // The content has been laid out for the new size by now.
    if (followsStateChange && zoomSettle_->isActive()) {
        zoomSettle_->stop();
        performingZoom = false;
    }
    settleOnceThere();
}

void TerminalHostWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    settleOnceThere();
}

bool TerminalHostWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (didBecomeKey)
            didBecomeKey();
        break;
    case QEvent::ChildRemoved:
        if (didEndSheet)
            didEndSheet();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void TerminalHostWindow::closeEvent(QCloseEvent *event)
{
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (willClose)
        willClose();
}

} // namespace app
