/*
 * WindowHook: gives a kept tool window (agent, keys, file transfer) no focused control each time
 * it is opened. Its Probe is an invisible child widget that watches the last window it was
 * placed in: placement, and the first activation after that window closed, reset the window's
 * focus to the window itself on a later turn of the event loop. It keeps no window pointer.
 */
#pragma once

#include <QPointer>
#include <QWidget>

namespace app {

class WindowHook {
public:
    class Probe : public QWidget {
    public:
        explicit Probe(QWidget *parent = nullptr);

        // True from the observed window's close until the focus reset at its next activation.
        bool reopened() const { return reopened_; }

    protected:
        bool event(QEvent *event) override;
        bool eventFilter(QObject *watched, QEvent *event) override;

    private:
        // The window the probe is in; none while it has no parent.
        QWidget *currentWindow() const;
        void movedToWindow();
        void didBecomeKey();
        // Makes the window its own focus once it is active, on a later event-loop turn.
        void clear(QWidget *window);

        bool reopened_ = false;
        // Only to drop the event filter when the probe moves on; never used as the window.
        QPointer<QWidget> observed_;
    };

    // Puts a new probe into `window`; the window owns it.
    static Probe *attach(QWidget *window);
};

} // namespace app
