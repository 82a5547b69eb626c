/*
 * The capture routine (window_capture_routine.h): the target and its focus target, the focus
 * line, three rounds of ten focus checks, the settle, the layout report and one attempt on the
 * broker's road or ours per round.
 */
#include "app/verification/core/window_capture_routine.h"

#include "app/layout/window_capture.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/window_capture_broker.h"
#include "app/window/bring_to_front.h"
#include "app/window/sheets/prompt_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QWindow>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr int rounds = 3;
constexpr BoundedWait focusChecks{10, 100ms};
constexpr auto settleBeforeFlush = 150ms;
constexpr auto settleAfterFlush = 100ms;

bool applicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

bool isSheet(const QWidget *widget)
{
    return qobject_cast<const QDialog *>(widget) && widget->parentWidget() &&
           widget->windowModality() == Qt::WindowModal;
}

// Looked up afresh at each test, so a sheet that comes or goes meanwhile is followed.
QWidget *focusTarget(QWidget *target)
{
    if (QDialog *sheet = attachedSheet(target))
        return sheet;
    return target;
}

bool focused(QWidget *target)
{
    return applicationActive() && QApplication::activeWindow() == focusTarget(target);
}

const char *truth(bool value) { return value ? "true" : "false"; }

void printFocusLine(QWidget *target, QWidget *sheet)
{
    const QWidget *active = QApplication::activeWindow();
    printLine(std::string("SNAPSHOT focus parent=") + truth(active == target) +
              " sheet=" + truth(active == sheet) + " active=" + truth(applicationActive()));
}

void requestFocus(QWidget *target) { bringToFront(*focusTarget(target)); }

// The hidden application's windows come back: a minimised target is restored first.
void unhideAndRequestFocus(QWidget *target)
{
    if (target->isMinimized())
        target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    requestFocus(target);
}

// Pending drawing reaches the window: posted events, a synchronous repaint, one loop pass.
Task<> flushDrawing(QWidget *target)
{
    QCoreApplication::sendPostedEvents();
    target->repaint();
    co_await yieldOnce();
}

Task<bool> takeImage(const std::string &path, QWidget *target, WaitSleep sleep)
{
    const std::optional<std::filesystem::path> broker = brokerFolderFor(brokerFolderValue(), path);
    if (!broker) {
        if (saveWindowImage(target, QString::fromStdString(path)))
            co_return true;
        printErrorLine("SNAPSHOT could not write the image " + path);
        co_return false;
    }
    // The parent's number, also while its sheet is the active window.
    const auto window = static_cast<std::uint64_t>(target->winId());
    // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
    Task<BrokerAnswer> asking = askBroker(*broker, window, path, std::move(sleep));
    const BrokerAnswer answer = co_await asking;
    if (answer.error)
        printLine("SNAPSHOT broker error " + *answer.error);
    co_return answer.tookImage;
}

Task<bool> attempt(const std::string &path, QWidget *target, const WaitSleep &sleep)
{
    co_await sleep(settleBeforeFlush);
    co_await flushDrawing(target);
    co_await sleep(settleAfterFlush);
    writeLayoutReport(target, QString::fromStdString(path));
    Task<bool> taking = takeImage(path, target, sleep);
    co_return co_await taking;
}

} // namespace

QWidget *captureTarget(QWidget *window)
{
    if (window)
        return window;
    for (QWindow *handle : QGuiApplication::topLevelWindows())
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == handle && widget->windowType() == Qt::Window && !isSheet(widget))
                return widget;
    return nullptr;
}

Task<CaptureOutcome> tryCapture(std::string path, QWidget *window, bool requireFocus, WaitSleep sleep)
{
    QWidget *target = captureTarget(window);
    if (!target)
        co_return CaptureOutcome::noTarget;
    if (!sleep)
        sleep = sleepFor;
    if (QDialog *sheet = attachedSheet(target))
        printFocusLine(target, sheet);

    for (int round = 0; round < rounds; ++round) {
        if (!focused(target))
            unhideAndRequestFocus(target);
        const auto check = [target] {
            if (focused(target))
                return true;
            requestFocus(target);
            return false;
        };
        Task<bool> checking = waitBounded(focusChecks, check, sleep);
        const bool isFocused = co_await checking;
        if (!isFocused && requireFocus) {
            printLine("SNAPSHOT waiting for active window " + path);
            continue;
        }
        if (co_await attempt(path, target, sleep)) {
            printLine("SNAPSHOT " + path + " exit=0");
            co_return CaptureOutcome::captured;
        }
    }
    printLine("SNAPSHOT failed " + path);
    co_return CaptureOutcome::failed;
}

Task<> capture(std::string path, QWidget *window, bool requireFocus, WaitSleep sleep)
{
    Task<CaptureOutcome> trying = tryCapture(std::move(path), window, requireFocus, std::move(sleep));
    const CaptureOutcome outcome = co_await trying;
    if (outcome == CaptureOutcome::failed)
        endRun(1);
}

} // namespace app::verification
