/*
 * TerminalHostWindow: the top-level widget of a terminal window. It knows the canvas it shows
 * and whether a zoom or a full-screen change is under way (the canvas asks it whether a resize
 * may fit the font), keeps its size constraints (resizable or fixed, the minimum), and reports
 * full-screen notices (FullScreenTransition), closing, activation and the end of its sheets to
 * its TerminalWindowController. fullScreenSettled tells when a finished full-screen change has
 * also brought its new size.
 */
#pragma once

#include "app/window/full_screen_transition.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QTimer;

namespace app {

class TerminalCanvas;

class TerminalHostWindow : public QWidget {
    Q_OBJECT

public:
    explicit TerminalHostWindow(QWidget *parent = nullptr);

    QPointer<TerminalCanvas> terminalCanvas;
    // Set from a zoom (ours or the window manager's maximise) until the resize it brings has
    // been laid out, or zoomSettleMilliseconds have passed without one.
    bool performingZoom = false;
    static constexpr int zoomSettleMilliseconds = 500;
    // Set from the start of a full-screen change until it has finished or failed.
    bool changingFullScreen = false;
    // The keys held during a live resize, absent outside one; replaceable by scenarios.
    std::function<std::optional<Qt::KeyboardModifiers>(const TerminalHostWindow &)> liveResizeModifiers;

    // Between the normal and the maximised size, laying the content out around it; nothing while
    // the window cannot zoom.
    void zoom();
    // The zoom button's state: a resizable window outside full screen.
    bool canZoom() const;
    // Whether a resize now may scale the font under the scale-on-zoom policy.
    bool shouldFitFontOnResize() const;

    // Enters or leaves full screen, announcing the change through fullScreenNotice; nothing
    // while a change runs.
    void toggleFullScreen();
    // The canvas's Alt-Return: taken (true) while the window is resizable or in full screen,
    // toggling unless the press repeats or a change runs.
    bool takeFullScreenKey(bool isAutoRepeat);
    FullScreenTransition::State fullScreenState() const { return fullScreen_.state(); }

    // Size constraints. A window that is not resizable keeps its content size outside full
    // screen and offers no maximise button; setContentSize() is how the application changes
    // its size either way.
    bool isResizable() const { return resizable_; }
    void setResizable(bool resizable);
    // The new content size and the minimum that goes with it.
    void setContentSize(QSize size, QSize minimum);
    // The smallest content the user may drag to beyond the minimum, when the options call for
    // one; never more than the window has now.
    void setDraggingMinimum(std::optional<QSize> size);
    // The window's own menu bar, placed above the content; the sizes set here stay the
    // content's, so the window grows by the bar.
    void setMenuBar(QWidget *bar);
    // What the menu bar adds to the content's height.
    QSize menuBarExtent() const;

    // A resize the application did not make, while the window is in its normal state, starts a
    // live resize by the user; it ends once no such resize has come for liveResizeQuiet.
    static constexpr int liveResizeQuietMilliseconds = 300;
    bool isInLiveResize() const;

    // The controller's hooks: whether the window may close, that it will, that it became the
    // active window, and that a sheet on it went away.
    std::function<bool()> shouldClose;
    std::function<void()> willClose;
    std::function<void()> didBecomeKey;
    std::function<void()> didEndSheet;
    std::function<void(FullScreenTransition::Notice)> fullScreenNotice;
    std::function<void()> didEndLiveResize;

signals:
    // Once per finished full-screen change, after its did-enter or did-exit notice, at the event
    // loop's turn after the window has reached the geometry of its new state (the screen's in
    // full screen, outside it the one it had before) and that resize and move were handled.
    void fullScreenSettled(bool fullScreen);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void announce(const FullScreenTransition::Notices &notices);
    // After a change reached full screen (or left it), from the geometry the window had before.
    void awaitSettle(bool fullScreen, QRect before);
    void settleOnceThere();
    void finishSettling();
    void applySizeConstraints();
    void showMaximizeButton(bool shown);

    FullScreenTransition fullScreen_;
    bool resizable_ = true;
    // The content size the application set last; kept while the window is not resizable.
    QSize contentSize_;
    // A window-state change whose resize has not come yet.
    bool stateResizePending_ = false;
    // A finished change not yet settled: the state it reached and the geometry that goes with it.
    struct Settling {
        bool fullScreen;
        QRect target;
    };
    std::optional<Settling> settling_;
    // The geometry the window had before it entered full screen, which leaving brings back.
    QRect geometryOutsideFullScreen_;
    // True while this window changes its own size or constraints.
    bool applyingSize_ = false;
    QTimer *liveResize_;
    QTimer *zoomSettle_;
    QSize minimumContent_;
    std::optional<QSize> draggingMinimum_;
};

} // namespace app
