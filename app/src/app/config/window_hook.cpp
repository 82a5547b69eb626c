/*
 * The window hook's probe: parent changes stand for "moved to a window", the observed window's
 * Close and WindowActivate events for its closing and becoming key. Qt gives an activated window
 * with no focus widget its first focusable child, so a reset asked for before the window is
 * active waits for its activation and then runs one event-loop turn later.
 */
#include "app/config/window_hook.h"

#include <QEvent>
#include <QTimer>

#include <functional>

namespace app {

namespace {

// Runs its reset one turn after the window's next activation, then goes away.
class ResetOnActivation : public QObject {
public:
    ResetOnActivation(QWidget *window, std::function<void()> reset)
        : QObject(window), reset_(std::move(reset))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            QTimer::singleShot(0, watched, reset_);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> reset_;
};

} // namespace

WindowHook::Probe::Probe(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    if (parent)
        movedToWindow();
}

QWidget *WindowHook::Probe::currentWindow() const { return parentWidget() ? window() : nullptr; }

bool WindowHook::Probe::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        movedToWindow();
    return handled;
}

void WindowHook::Probe::movedToWindow()
{
    QWidget *window = currentWindow();
    if (!window)
        return; // taken out: the old window stays observed
    if (observed_ && observed_ != window)
        observed_->removeEventFilter(this);
    observed_ = window;
    window->installEventFilter(this);
    clear(window);
}

bool WindowHook::Probe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == observed_) {
        if (event->type() == QEvent::Close)
            reopened_ = true;
        else if (event->type() == QEvent::WindowActivate)
            didBecomeKey();
    }
    return QWidget::eventFilter(watched, event);
}

void WindowHook::Probe::didBecomeKey()
{
    if (!reopened_)
        return;
    QWidget *window = currentWindow();
    if (!window)
        return;
    reopened_ = false;
    clear(window);
}

void WindowHook::Probe::clear(QWidget *window)
{
    QPointer<QWidget> target = window;
    auto reset = [target] {
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    };
    if (window->isActiveWindow())
        QTimer::singleShot(0, window, reset);
    else
        new ResetOnActivation(window, std::move(reset));
}

WindowHook::Probe *WindowHook::attach(QWidget *window) { return new Probe(window); }

} // namespace app
