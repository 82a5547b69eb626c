/*
 * The paste back-pressure check group (core/suite_entries.h): an oversized paste refused whole,
 * a second paste refused while the first is queued, Control-C dropping a queued paste and
 * closing a bracketed one already on the wire, and a child that never reads stopped when its
 * replies overflow. Steps between a paste and its Control-C never suspend, so no tick moves
 * bytes in between. A reader gets its paste only once it has shown its marker: before that its
 * terminal is not raw yet, and the Control-C would interrupt it or be flushed by its mode change.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/clipboard/backpressure_fixtures.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/text/unicode_text.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

// A reader's start, ended early by its marker or its end; the bound only keeps a hung reader
// from running into the row's own limit.
constexpr BoundedWait readerStartWait{1000, 20ms};
constexpr BoundedWait bracketedModeWait{100, 10ms};
constexpr BoundedWait fixtureEndWait{300, 20ms};
constexpr BoundedWait overflowStopWait{400, 20ms};

constexpr std::size_t oversizedPasteBytes = 4194305;
constexpr std::size_t queuedPasteBytes = 2097152;
constexpr std::size_t readerLimit = 8192;
constexpr std::string_view controlC = "\x03";
constexpr std::string_view bracketedPasteOn = "\x1b[?2004h";
constexpr std::string_view cancelMarker = "CANCEL_RESULT:";

LaunchRequest pythonFixture(const AppModel &model, std::string_view script, std::string title)
{
    return fixtureRequest(model, "/usr/bin/python3", {"-u", "-c", std::string(script)}, std::move(title));
}

// Until the reader shows `marker` or has ended; ProfileError(notReady) when it never showed it.
Task<> readerReady(const TerminalSession &session, std::string marker, std::string notReady)
{
    Task<bool> started = waitBounded(readerStartWait, [&session, &marker] {
        return containsText(engineText(session), marker) || !session.hasChildProcess();
    });
    co_await started;
    require(containsText(engineText(session), marker), notReady);
}

bool inputErrorHolds(const TerminalSession &session, std::string_view words)
{
    const std::optional<std::string> &error = session.inputError();
    return error && error->find(words) != std::string::npos;
}

// The ':'-separated pieces of the report's first line that read whole as integers.
std::vector<long long> cancelReport(std::string_view text)
{
    const std::size_t marker = text.rfind(cancelMarker);
    if (marker != std::string_view::npos)
        text.remove_prefix(marker + cancelMarker.size());
    const std::vector<std::string_view> lines = kit::text::splitAtNewlines(text);
    const std::string_view line = lines.empty() ? std::string_view() : lines.front();
    std::vector<long long> numbers;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t colon = std::min(line.find(':', start), line.size());
        const std::string_view piece = line.substr(start, colon - start);
        const std::vector<long long> read = printedIntegers(piece);
        if (read.size() == 1 && whitespacePieces(piece) == std::vector<std::string>{std::string(piece)})
            numbers.push_back(read.front());
        start = colon + 1;
    }
    return numbers;
}

void oversizedPasteIsRefused(TerminalSession &session, const Check &check)
{
    session.paste(std::string(oversizedPasteBytes, 'X'));
    check(inputErrorHolds(session, "Nothing was sent") && session.engineOutputBytes() == 0 &&
              !session.hasQueuedPaste(),
          "oversized paste is visibly rejected without sending a prefix");
}

void secondPasteIsRefused(TerminalSession &session, const Check &check)
{
    session.paste(std::string(queuedPasteBytes, 'P'));
    session.paste("SHOULD_NOT_BE_SENT");
    check(inputErrorHolds(session, "Previous input"),
          "a second paste cannot truncate or interleave with queued input");
}

Task<> queuedPasteIsCancelled(TerminalSession &session, const Check &check)
{
    session.input(controlC);
    Task<> ending = waitForChildEnd(session, fixtureEndWait);
    co_await ending;
    const std::vector<long long> report = cancelReport(engineText(session));
    check(report.size() == 2 && report[0] < static_cast<long long>(readerLimit) && report[1] == 3 &&
              !session.hasChildProcess(),
          "Control-C cancels queued paste and reaches the delayed reader");
}

// The session is in no window: it lives here until it is stopped.
Task<> bracketedPasteIsClosed(AppModel &model, const Check &check)
{
    auto session = std::make_unique<TerminalSession>(kit::TerminalOptions());
    session->launch(pythonFixture(model, bracketedCancellationScript, "Bracketed cancellation fixture"));
    Task<> ready = readerReady(*session, "BRACKET_READY", "Bracketed cancellation fixture not ready");
    co_await ready;
    session->feed(bracketedPasteOn);
    Task<bool> bracketed = waitBounded(bracketedModeWait, [&] { return session->pasteIsBracketed(); });
    co_await bracketed;
    session->paste(std::string(queuedPasteBytes, 'P'));
    session->input(controlC);
    Task<> ending = waitForChildEnd(*session, fixtureEndWait);
    co_await ending;
    check(containsText(engineText(*session), closedBracketReport) && !session->hasChildProcess(),
          "Control-C closes an already-started bracketed paste before interrupting");
    session->stop();
}

Task<> overflowingRepliesStopTheSession(AppModel &model, const Check &check)
{
    kit::TerminalOptions options;
    options.answerback = std::string(1024, 'R');
    TerminalSession &session =
        showFixture(model, options, pythonFixture(model, replyCapacityScript, "Reply capacity fixture"));
    Task<> stopping = waitForChildEnd(session, overflowStopWait);
    co_await stopping;
    check(inputErrorHolds(session, "8 MiB") && !session.hasChildProcess() && !session.isRunning(),
          "a nonreading peer cannot grow terminal reply memory without bound");
}

} // namespace

Task<> backpressureChecks(AppModel &model, const Check &check)
{
    TerminalSession &session =
        showFixture(model, kit::TerminalOptions(),
                    pythonFixture(model, inputCancellationScript, "Input cancellation fixture"));
    Task<> ready = readerReady(session, "CANCEL_READY", "Input cancellation fixture not ready");
    co_await ready;
    oversizedPasteIsRefused(session, check);
    secondPasteIsRefused(session, check);
    Task<> cancelling = queuedPasteIsCancelled(session, check);
    co_await cancelling;
    Task<> bracketed = bracketedPasteIsClosed(model, check);
    co_await bracketed;
    Task<> overflowing = overflowingRepliesStopTheSession(model, check);
    co_await overflowing;
    model.disconnectAll();
}

} // namespace app::verification
