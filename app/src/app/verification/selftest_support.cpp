/*
 * The default self-test's shared helpers (selftest_support.h).
 */
#include "app/verification/selftest_support.h"

#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/window/terminal_host_window.h"

#include <QLayout>
#include <QWidget>

namespace app::verification {

namespace {

// What the window's own menu bar takes above the content.
QSize menuBarExtent(const QWidget &window)
{
    const QLayout *layout = window.layout();
    const QWidget *bar = layout ? layout->menuBar() : nullptr;
    return {0, bar ? bar->sizeHint().height() : 0};
}

} // namespace

Task<> pause(std::chrono::milliseconds duration)
{
    co_await sleepFor(duration);
}

bool containsLine(std::string_view text, std::string_view marker)
{
    const std::string marked(marker);
    return text.find(marked + "\r\n") != std::string_view::npos ||
           text.find(marked + "\n") != std::string_view::npos;
}

std::string engineText(const TerminalSession &session)
{
    const char *text = kx_terminal_copy(session.engine(), 1);
    return text ? std::string(text) : std::string();
}

QSize contentSize(const QWidget &window)
{
    return window.size() - menuBarExtent(window);
}

void setContentSize(QWidget &window, QSize size)
{
    if (auto *terminal = qobject_cast<TerminalHostWindow *>(&window)) {
        terminal->setContentSize(
            size, (terminal->minimumSize() - menuBarExtent(window)).expandedTo(QSize(0, 0)));
        return;
    }
    window.resize(size + menuBarExtent(window));
}

} // namespace app::verification
