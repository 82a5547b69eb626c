#include "app/verification/clipboard/mouse_fixtures.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/named_clipboards.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"

#include "kit/base/profile_error.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <deque>
#include <memory>

namespace app::verification {

using namespace std::chrono_literals;

std::string pasteQueueScript(std::string_view prefix, int count)
{
    const std::string p(prefix);
    return "import os,tty,time,select;tty.setraw(0);os.write(1,b'" + p +
           "_QUEUE_READY\\r\\n');time.sleep(0.5);data=bytearray();expected=b'\\x1b[200~'+b'P'*" +
           std::to_string(count) +
           "+b'\\x1b[201~';\n"
           "while len(data)<len(expected):\n"
           " if not select.select([0],[],[],3)[0]:break\n"
           " data.extend(os.read(0,min(65536,len(expected)-len(data))))\n"
           "os.write(1,b'" +
           p + "_QUEUE_OK\\r\\n' if data==expected else b'" + p + "_QUEUE_BAD\\r\\n')";
}

LaunchRequest fixtureRequest(const AppModel &model, std::string path, std::vector<std::string> arguments,
                             std::string title)
{
    LaunchRequest request = shellRequest(model, std::move(arguments), std::move(title));
    request.path = std::move(path);
    return request;
}

TerminalSession &showFixture(AppModel &model, const kit::TerminalOptions &options,
                             const LaunchRequest &request)
{
    auto session = std::make_unique<TerminalSession>(options);
    session->launch(request);
    TerminalSession &shown = *session;
    model.replace(std::move(session), nullptr);
    return shown;
}

NamedClipboards &privateNamedClipboards(TerminalSession &session)
{
    // A deque keeps every bank where it was made; the holder itself is never destroyed, not even
    // at exit, when sessions may still be torn down after it.
    static auto *const banks = new std::deque<NamedClipboards>;
    NamedClipboards &bank = banks->emplace_back();
    session.namedClipboards = &bank;
    return bank;
}

Task<FixtureView> fixtureCanvas(const AppModel &model, const TerminalSession &session, std::string marker,
                                std::string notReady, bool focus)
{
    const auto shown = [&session, &marker] { return session.copy(true).find(marker) != std::string::npos; };
    Task<bool> waiting = waitBounded({100, 25ms}, shown);
    const bool ready = co_await waiting;
    const FixtureView view = sessionView(model, session);
    require(ready && view.canvas, notReady);
    if (focus)
        focusView(*view.window, *view.canvas);
    co_return view;
}

Task<TerminalSession *> openOnMissingDevice(AppModel &model, kit::ConnectionProfile profile,
                                            std::string device, std::string notOpened)
{
    profile.selectProtocol(kit::ConnectionKind::serial);
    profile.host = std::move(device);
    profile.closeOnExit = kit::CloseOnExit::never;
    const bool opened = model.connect(profile);
    TerminalSession *session = model.session();
    require(opened && session, notOpened);
    Task<> ended = mousePresetWait(*session);
    co_await ended;
    co_return session;
}

Task<> waitForFixtureExitReporting(TerminalSession &session, std::string failure)
{
    Task<> waiting = waitForChildEnd(session, {400, 25ms});
    co_await waiting;
    if (session.isRunning() || session.hasChildProcess()) {
        const std::string text = engineText(session);
        session.stop();
        throw kit::ProfileError(failure + text);
    }
}

Task<> untilInputSent(const TerminalSession &session, BoundedWait wait)
{
    Task<bool> waiting = waitBounded(
        wait, [&session] { return !session.hasQueuedPaste() && session.engineOutputBytes() == 0; });
    co_await waiting;
}

void mousePresetClick(TerminalCanvas &canvas, QWidget &window, int button, int column, int row,
                      Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButton held = button == 2 ? Qt::MiddleButton : Qt::RightButton;
    const QPointF inWindow = canvas.cellCenterInWindow(column, row);
    const QPointF local = canvas.mapFrom(&window, inWindow);
    const QPointF global = window.mapToGlobal(inWindow);
    const auto send = [&](QEvent::Type type, Qt::MouseButton changed, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, inWindow, global, changed, buttons, modifiers);
        QCoreApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, held, held);
    send(QEvent::MouseMove, Qt::NoButton, held);
    send(QEvent::MouseButtonRelease, held, Qt::NoButton);
}

} // namespace app::verification
