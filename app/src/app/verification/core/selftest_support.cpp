/*
 * The default self-test's shared helpers (selftest_support.h).
 */
#include "app/verification/core/selftest_support.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/key_window.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"
#include "kit/text/unicode_text.h"

#include <QLayout>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

// What the window's own menu bar takes above the content.
QSize menuBarExtent(const QWidget &window)
{
    const QLayout *layout = window.layout();
    const QWidget *bar = layout ? layout->menuBar() : nullptr;
    return {0, bar ? bar->sizeHint().height() : 0};
}

} // namespace

Task<> pause(std::chrono::milliseconds duration) { co_await sleepFor(duration); }

bool containsText(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool containsLine(std::string_view text, std::string_view marker)
{
    const std::string marked(marker);
    return text.find(marked + "\r\n") != std::string_view::npos ||
           text.find(marked + "\n") != std::string_view::npos;
}

bool hasExactLine(std::string_view text, std::string_view line)
{
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (text.substr(start, end - start) == line)
            return true;
        start = end + 1;
    }
    return false;
}

bool hasTrimmedLine(std::string_view text, std::string_view line)
{
    const std::vector<std::string_view> pieces = kit::text::splitAtNewlines(text);
    return std::any_of(pieces.begin(), pieces.end(),
                       [line](std::string_view piece) { return kit::text::trimBlanks(piece) == line; });
}

std::string engineText(const TerminalSession &session) { return session.copy(true); }

std::string engineText(const QPointer<TerminalSession> &session)
{
    return session ? engineText(*session) : std::string();
}

LaunchRequest localRequest(const AppModel &model, std::string path, std::vector<std::string> arguments,
                           std::string title)
{
    LaunchRequest request;
    request.path = std::move(path);
    request.arguments = std::move(arguments);
    request.title = std::move(title);
    request.storageDirectory = model.storageDirectory();
    return request;
}

LaunchRequest shellRequest(const AppModel &model, std::vector<std::string> arguments, std::string title)
{
    return localRequest(model, "/bin/sh", std::move(arguments), std::move(title));
}

LaunchRequest pythonRequest(const AppModel &model, std::string_view script, std::string title)
{
    return localRequest(model, "/usr/bin/python3", {"-u", "-c", std::string(script)}, std::move(title));
}

std::string byteEchoCommand(std::string_view marker, int count)
{
    return "stty raw -echo; printf '" + std::string(marker) + "\\r\\n'; od -An -v -tu1 -N" +
           std::to_string(count);
}

Task<> waitForChildEnd(const TerminalSession &session, BoundedWait wait)
{
    const std::function<bool()> ended = [&session] {
        return !session.hasChildProcess() && !session.isRunning();
    };
    Task<bool> waiting = waitBounded(wait, ended);
    co_await waiting;
}

Task<> stopAndWaitForEnd(QPointer<TerminalSession> session, BoundedWait wait)
{
    if (!session)
        co_return;
    session->stop();
    Task<> ending = waitForChildEnd(*session, wait);
    co_await ending;
}

Task<> waitForChildEndOrStop(TerminalSession &session, BoundedWait wait, std::string failure)
{
    Task<> waiting = waitForChildEnd(session, wait);
    co_await waiting;
    if (session.isRunning() || session.hasChildProcess()) {
        session.stop();
        throw kit::ProfileError(std::move(failure));
    }
}

Task<> mousePresetWait(TerminalSession &session)
{
    Task<> waiting = waitForChildEndOrStop(session, {200, 25ms}, "Mouse fixture did not exit");
    co_await waiting;
}

Task<> waitForText(std::function<std::string()> read, std::string_view text, BoundedWait wait)
{
    const std::function<bool()> shown = [read = std::move(read), wanted = std::string(text)] {
        return read().find(wanted) != std::string::npos;
    };
    Task<bool> waiting = waitBounded(wait, shown);
    co_await waiting;
}

Task<> waitForEngineText(const TerminalSession &session, std::string_view text, BoundedWait wait)
{
    Task<> waiting = waitForText([&session] { return engineText(session); }, text, wait);
    co_await waiting;
}

std::optional<std::string> readWholeFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writePlainFile(const std::filesystem::path &path, std::string_view bytes)
{
    const std::string what = "Cannot write " + path.string();
    kit::posix::Descriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        kit::posix::throwErrno(errno, what);
    kit::posix::writeAll(fd.get(), bytes, what);
    fd.close(what);
}

std::vector<std::string> whitespacePieces(std::string_view text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    std::vector<std::string> pieces;
    const QString all = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (const QString &piece : all.split(whiteSpace, Qt::SkipEmptyParts))
        pieces.push_back(piece.toStdString());
    return pieces;
}

std::vector<long long> printedIntegers(std::string_view text)
{
    std::vector<long long> numbers;
    for (const std::string &piece : whitespacePieces(text)) {
        // from_chars takes a minus sign but no plus sign.
        const std::size_t start = piece.starts_with('+') && piece.size() > 1 ? 1 : 0;
        if (start == 1 && (piece[1] == '-' || piece[1] == '+'))
            continue;
        long long value = 0;
        const char *end = piece.data() + piece.size();
        const auto [stop, error] = std::from_chars(piece.data() + start, end, value);
        if (error == std::errc() && stop == end)
            numbers.push_back(value);
    }
    return numbers;
}

std::vector<int> echoedBytes(std::string_view text, std::string_view marker)
{
    std::string after;
    std::size_t start = text.find(marker);
    while (start != std::string_view::npos) {
        const std::size_t from = start + marker.size();
        start = text.find(marker, from);
        after += text.substr(from, start == std::string_view::npos ? std::string_view::npos : start - from);
    }
    std::vector<int> bytes;
    for (const long long value : printedIntegers(after))
        if (value >= 0 && value <= 255)
            bytes.push_back(static_cast<int>(value));
    return bytes;
}

CurrentView currentView(const AppModel &model)
{
    const TerminalWindowController *controller = model.terminalController();
    QWidget *window = controller ? controller->window() : nullptr;
    TerminalCanvas *view = window ? findCanvas(window) : nullptr;
    if (!view)
        return {};
    return {window, view};
}

QWidget *windowOf(const QPointer<TerminalWindowController> &controller)
{
    return controller ? controller->window() : nullptr;
}

bool anyWindowHasChild(const AppModel &model)
{
    return std::ranges::any_of(model.terminalWindows(), [](const auto &controller) {
        return controller->workspace().session().hasChildProcess();
    });
}

std::optional<std::string> environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

FixtureView sessionView(const AppModel &model, const TerminalSession &session)
{
    const TerminalWindowController *controller = model.terminalController();
    QWidget *window = controller ? controller->window() : nullptr;
    TerminalCanvas *canvas = window ? findCanvas(window, &session) : nullptr;
    if (!canvas)
        return {};
    return {window, canvas};
}

void focusView(QWidget &window, TerminalCanvas &view)
{
    makeKeyAndFront(window);
    view.setFocus(Qt::OtherFocusReason);
}

QSize contentSize(const QWidget &window) { return window.size() - menuBarExtent(window); }

void setContentSize(QWidget &window, QSize size)
{
    if (auto *terminal = qobject_cast<TerminalHostWindow *>(&window)) {
        terminal->setContentSize(size,
                                 (terminal->minimumSize() - menuBarExtent(window)).expandedTo(QSize(0, 0)));
        return;
    }
    window.resize(size + menuBarExtent(window));
}

} // namespace app::verification
