/*
 * The second phase's own steps (default_selftest_second_phase.h), in their fixed order.
 */
#include "app/verification/defaultselftest/default_selftest_second_phase.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/defaultselftest/default_selftest_terminal_settings.h"

#include "kit/base/profile_error.h"

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::TerminalFlag;

constexpr BoundedWait logFixtureWait{30, 50ms};
constexpr BoundedWait cursorWait{30, 100ms};
constexpr BoundedWait encodingWait{40, 50ms};
constexpr BoundedWait keyboardWait{20, 50ms};

constexpr std::string_view logFixtureCommand = "printf '\\033[31mLOG_PTY_OK\\033[0m\\r\\n'";
constexpr std::string_view encodingCommand =
    "stty raw -echo; printf '\\351\\200\\r\\nENC_READY\\r\\n'; od -An -tu1 -N2";
constexpr std::string_view keyboardCommand = "stty raw -echo; printf 'BACKSPACE_READY\\n'; od -An -tu1 -N1";

// The existing-log question is answered Cancel, showing nothing.
int cancelExistingLog(const char *) { return 0; }

const kit::ConnectionProfile &configuredSession(const AppModel &model)
{
    const auto found = std::ranges::find(model.connections(), std::string("Configured session"),
                                         &kit::ConnectionProfile::name);
    if (found == model.connections().end())
        throw kit::ProfileError("No configured session");
    return *found;
}

std::filesystem::path dataFolder(const AppModel &model) { return model.storageDirectory().parent_path(); }

bool currentSessionHas(const AppModel &model, const kit::TerminalOptions &options)
{
    return model.session() && model.session()->options() == options;
}

Task<> logFixture(AppModel &model, const Check &check, kit::SessionLogMode mode)
{
    const std::string path =
        (dataFolder(model) / ("pty-" + std::to_string(kit::rawValue(mode)) + ".log")).string();
    TerminalSession session{kit::TerminalOptions()};
    kit::LoggingOptions logging;
    logging.mode = mode;
    logging.path = path;
    logging.existingFile = kit::ExistingLogFile::ask;
    logging.flushFrequently = false;
    logging.includeHeader = false;
    session.configureLogging(logging, "localhost", 0, cancelExistingLog);
    session.launch(shellRequest(model, {"-c", std::string(logFixtureCommand)}, "Log fixture"));
    Task<> ending = waitForChildEnd(session, logFixtureWait);
    co_await ending;

    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes)
        throw kit::ProfileError("The log fixture's file cannot be read: " + path);
    const bool hasEscape = bytes->find('\x1b') != std::string::npos;
    const bool printed = QString::fromUtf8(*bytes).contains(QStringLiteral("LOG_PTY_OK"));
    check(printed && hasEscape == (mode == kit::SessionLogMode::raw),
          "PTY " + std::string(kit::title(mode)) + " logs flush on normal exit");
}

// The current session's marker in the local log once the session is stopped.
bool stopLogs(AppModel &model, const std::string &logPath, std::string_view marker)
{
    if (TerminalSession *session = model.session()) {
        session->feed(marker);
        session->stop();
    }
    const std::optional<std::string> text = readWholeFile(logPath);
    return text && text->find(marker) != std::string::npos;
}

Task<> localTerminalLogging(AppModel &model, const Check &check, const kit::ConnectionProfile &configured)
{
    const std::string logPath = (dataFolder(model) / "local.log").string();
    model.updateDraft([&](kit::ConnectionProfile &draft) {
        kit::LoggingOptions logging;
        logging.mode = kit::SessionLogMode::raw;
        logging.path = logPath;
        logging.existingFile = kit::ExistingLogFile::append;
        logging.flushFrequently = false;
        logging.includeHeader = false;
        draft.setLoggingOptions(logging);
        draft.setTerminalOptions(configured.terminalOptions());
    });
    model.localTerminal();
    check(currentSessionHas(model, configured.terminalOptions()),
          "Local Terminal applies draft translation options");
    check(stopLogs(model, logPath, "LOCAL_LOG_OK"), "disconnect flushes buffered log");
    co_await pause(200ms);

    model.updateDraft([](kit::ConnectionProfile &draft) {
        draft.setLoggingOptions(kit::LoggingOptions());
        draft.setTerminalOptions(kit::TerminalOptions());
    });
    model.reconnect();
    check(currentSessionHas(model, configured.terminalOptions()),
          "Local Terminal restart retains original translation options");
    check(stopLogs(model, logPath, "RESTART_LOG_OK"),
          "Local Terminal restart preserves logging despite draft edits");
    co_await pause(200ms);
}

void refusedLogPath(AppModel &model, const Check &check, kit::ConnectionProfile profile)
{
    kit::LoggingOptions logging = profile.loggingOptions();
    logging.path = (model.storageDirectory() / "missing-dir" / "log.txt").string();
    profile.setLoggingOptions(logging);
    const bool started = model.connect(profile);
    const std::optional<std::string> &error = model.connectionError();
    const QWidget *configuration = model.configurationWindow();
    check(!started && error && error->find("Error writing") != std::string::npos && configuration &&
              configuration->isVisible(),
          "log path failures keep Configuration visible and prevent launch");
    model.setConnectionError(std::nullopt);
}

// The shown fixture's window and view, or the error that names the fixture.
CurrentView fixtureView(const AppModel &model, const char *missing)
{
    const CurrentView current = currentView(model);
    if (!current.view)
        throw kit::ProfileError(missing);
    return current;
}

Task<> cursorTimer(AppModel &model, const Check &check)
{
    // The pump: its own tick runs as long as the model does, with no window and no child.
    new TerminalSession(kit::TerminalOptions(), &model);
    kit::TerminalOptions options;
    options.setFlag(TerminalFlag::blink_cur, true);
    options.setValue(kit::TerminalValue::beep, 0);
    auto owned = std::make_unique<TerminalSession>(options);
    const TerminalSession &blinking = *owned;
    model.replace(std::move(owned), false);
    co_await pause(200ms);

    const CurrentView shown = fixtureView(model, "No cursor fixture view");
    makeKeyAndFront(*shown.window);
    if (QWidget *focus = shown.window->focusWidget())
        focus->clearFocus();
    shown.view->setFocus(Qt::OtherFocusReason);
    check(shown.window->focusWidget() == shown.view, "cursor timer fixture has terminal focus");
    co_await pause(100ms);

    const std::uint64_t revision = blinking.revision();
    const bool visible = blinking.screen().cursor().visible;
    const std::function<bool()> redrawn = [&] {
        return blinking.revision() != revision && blinking.screen().cursor().visible != visible;
    };
    Task<bool> waiting = waitBounded(cursorWait, redrawn);
    co_await waiting;
    check(blinking.revision() > revision && blinking.screen().cursor().visible != visible,
          "cursor timer redraws without incoming bytes while another session pumps timers");
}

bool piecesInclude(const TerminalSession &session, std::string_view wanted)
{
    const std::vector<std::string> pieces = whitespacePieces(session.copy(true));
    return std::ranges::find(pieces, wanted) != pieces.end();
}

Task<> legacyEncoding(AppModel &model, const Check &check)
{
    kit::TerminalOptions options;
    options.remoteEncoding = "CP1252";
    auto owned = std::make_unique<TerminalSession>(options);
    TerminalSession &session = *owned;
    session.launch(shellRequest(model, {"-c", std::string(encodingCommand)}, "Encoding fixture"));
    model.replace(std::move(owned), false);
    Task<> ready = waitForEngineText(session, "ENC_READY", encodingWait);
    co_await ready;
    check(session.copy(true).find("\u00e9\u20ac") != std::string::npos,
          "legacy PTY output decodes non-ASCII bytes");

    const CurrentView shown = fixtureView(model, "No encoding fixture view");
    focusView(*shown.window, *shown.view);
    if (!sendKeyDown(*shown.window, characterEvent(U'\u00e9')))
        throw kit::ProfileError("No encoding fixture view");
    session.paste("\u20ac");
    Task<> ending = waitForChildEnd(session, encodingWait);
    co_await ending;
    check(piecesInclude(session, "233") && piecesInclude(session, "128"),
          "native accented key and Unicode paste encode to CP1252 PTY bytes");
    session.stop();
}

Task<> backspaceByte(AppModel &model, const Check &check, bool isDelete)
{
    kit::TerminalOptions options;
    options.setFlag(TerminalFlag::bksp_is_delete, isDelete);
    auto owned = std::make_unique<TerminalSession>(options);
    TerminalSession &session = *owned;
    session.launch(shellRequest(model, {"-c", std::string(keyboardCommand)}, "Keyboard fixture"));
    model.replace(std::move(owned), false);
    Task<> ready = waitForEngineText(session, "BACKSPACE_READY", keyboardWait);
    co_await ready;

    const CurrentView shown = fixtureView(model, "No keyboard fixture view");
    focusView(*shown.window, *shown.view);
    if (!sendKeyDown(*shown.window, keyEvent(keyCode::deleteKey)))
        throw kit::ProfileError("No keyboard fixture view");
    co_await pause(250ms);
    const std::string expected = isDelete ? "127" : "8";
    check(piecesInclude(session, expected), "native Backspace sends configured byte " + expected);
    session.stop();
}

} // namespace

Task<> sessionLogSteps(AppModel &model, const Check &check)
{
    const kit::ConnectionProfile configured = configuredSession(model);
    for (const kit::SessionLogMode mode : {kit::SessionLogMode::printable, kit::SessionLogMode::raw}) {
        Task<> fixture = logFixture(model, check, mode);
        co_await fixture;
    }
    Task<> local = localTerminalLogging(model, check, configured);
    co_await local;
    check(rendersSavedFont(model), "Local Terminal and restart render the saved font");
}

Task<> logPathCursorEncodingSteps(AppModel &model, const Check &check)
{
    refusedLogPath(model, check, configuredSession(model));
    Task<> cursor = cursorTimer(model, check);
    co_await cursor;
    Task<> encoding = legacyEncoding(model, check);
    co_await encoding;
}

Task<> backspaceSteps(AppModel &model, const Check &check)
{
    for (const bool isDelete : {false, true}) {
        Task<> step = backspaceByte(model, check, isDelete);
        co_await step;
    }
}

} // namespace app::verification
