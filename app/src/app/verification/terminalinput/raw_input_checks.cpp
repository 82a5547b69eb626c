/*
 * The raw terminal-input checks (terminal_input_steps.h): a shell in raw mode without echo runs
 * od over the first 16 bytes it receives, so the numbers it prints are exactly what the
 * application wrote. Control-C, Escape and Return typed into its window must arrive as single
 * bytes although the hidden configuration window binds Return and Escape; an abandoned
 * composition must send nothing and a committed one its UTF-8 bytes, unnormalised.
 */
#include "app/verification/terminalinput/terminal_input_steps.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/marked_text.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/terminal_options.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::string_view chordReadyMarker = "NATIVE_CHORD_READY";
// The chord bytes and the committed text's 13.
constexpr int chordByteCount = 16;
constexpr BoundedWait chordReadyWait{40, 50ms};
constexpr BoundedWait chordExitWait{60, 50ms};

const std::array<KeyEvent, 3> chordKeys{{
    {QString(QChar(0x03)), QStringLiteral("c"), modifier::control, keyCode::c, false},
    keyEvent(keyCode::escape),
    keyEvent(keyCode::returnKey),
}};
constexpr std::array<long long, 3> chordBytes{3, 27, 13};

const QString abandonedText = QString::fromUtf8("\u672A\u78BA\u5B9A");
// The e takes a combining acute accent: 13 bytes that must arrive as they are.
const QString committedText = QString::fromUtf8("\u65E5\u672C\u8A9E e\u0301");
constexpr std::array<long long, 13> committedBytes{230, 151, 165, 230, 156, 172, 232,
                                                   170, 158, 32,  101, 204, 129};

std::string chordCommand()
{
    return "stty raw -echo; printf '" + std::string(chordReadyMarker) + "\\n'; od -An -tu1 -N" +
           std::to_string(chordByteCount);
}

template <std::size_t N>
bool sameNumbers(std::vector<long long>::const_iterator from, std::vector<long long>::const_iterator to,
                 const std::array<long long, N> &expected)
{
    return std::equal(from, to, expected.begin(), expected.end());
}

} // namespace

Task<ChordFixture> startChordFixture(AppModel &model)
{
    auto owned = std::make_unique<TerminalSession>(kit::TerminalOptions());
    const QPointer<TerminalSession> session = owned.get();
    owned->launch(shellRequest(model, {"-c", chordCommand()}, "Native chord fixture"));
    model.replace(std::move(owned), model.terminalController());
    Task<> ready = waitForEngineText(*session, chordReadyMarker, chordReadyWait);
    co_await ready;

    TerminalWindowController *controller = model.terminalController();
    TerminalCanvas *canvas = controller ? findCanvas(controller->window()) : nullptr;
    require(canvas != nullptr, "Missing native chord canvas");
    model.showConfiguration(true);
    model.setDraft(blankDraft());
    co_await pause(250ms);
    co_return ChordFixture{session, controller, canvas};
}

Task<> rawInputChecks(const Check &check, const ChordFixture &fixture)
{
    TerminalCanvas *canvas = fixture.canvas;
    QWidget *window = fixture.controller ? fixture.controller->window() : nullptr;
    if (canvas && window) {
        sendMarkedText(*canvas, abandonedText, 0, 0);
        sendMarkedText(*canvas, QString(), 0, 0);
        canvas->prepareComposition();
        canvas->update();
        for (const KeyEvent &chord : chordKeys)
            sendKeyDown(*window, chord);
        sendMarkedText(*canvas, committedText, 0, 0);
        canvas->commitText(committedText);
    }

    if (fixture.session) {
        Task<> ended = waitForChildEnd(*fixture.session, chordExitWait);
        co_await ended;
    }
    const std::vector<long long> numbers = printedIntegers(engineText(fixture.session));
    const auto split = numbers.begin() + std::ptrdiff_t(std::min(numbers.size(), chordBytes.size()));
    check(sameNumbers(numbers.begin(), split, chordBytes),
          "native Control-C, Escape and Return reach the raw PTY despite hidden Configuration shortcuts");
    check(sameNumbers(split, numbers.end(), committedBytes) && canvas && canvas->composition().isEmpty(),
          "synthetic input-method callbacks send only committed UTF-8 and clear the composition");
    if (fixture.session)
        fixture.session->stop();
}

} // namespace app::verification
