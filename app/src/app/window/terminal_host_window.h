/*
 * TerminalHostWindow: the top-level widget of a terminal window. It knows the canvas it shows
 * and whether a zoom or a full-screen change is under way (the canvas asks it whether a resize
 * may fit the font), and reports
 * closing, activation and the end of its sheets to its TerminalWindowController.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace app {

class TerminalCanvas;

class TerminalHostWindow : public QWidget {
    Q_OBJECT

public:
    explicit TerminalHostWindow(QWidget *parent = nullptr);

    QPointer<TerminalCanvas> terminalCanvas;
    // Set only while zoom() runs.
    bool performingZoom = false;
    // Set from the start of a full-screen change until it has finished or failed.
    bool changingFullScreen = false;
    // The keys held during a live resize, absent outside one; replaceable by scenarios.
    std::function<std::optional<Qt::KeyboardModifiers>(const TerminalHostWindow &)>
        liveResizeModifiers;

    // Between the normal and the maximised size, laying the content out around it.
    void zoom();
    // Whether a resize now may scale the font under the scale-on-zoom policy.
    bool shouldFitFontOnResize() const;

    // The controller's hooks: whether the window may close, that it will, that it became the
    // active window, and that a sheet on it went away.
    std::function<bool()> shouldClose;
    std::function<void()> willClose;
    std::function<void()> didBecomeKey;
    std::function<void()> didEndSheet;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

} // namespace app
