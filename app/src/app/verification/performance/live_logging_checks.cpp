/*
 * The live-logging check group (core/suite_entries.h): a running local terminal's session log
 * changed through Cancel, three direct reconfigurations with fixed answers to the existing-file
 * question, two Applies and a Restart, with every logged byte fed by the group itself. Steps up
 * to the last Apply run without a turn of the event loop, so no tick reads the shell's own
 * output into a log whose exact text a check compares.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/profile_error.h"
#include "kit/files/private_session_file.h"
#include "kit/text/unicode_text.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait loggedSessionEndWait{40, 50ms};

constexpr std::string_view printableMarker = "\x1b[31mPRINTABLE_OUTPUT\x1b[0m";

// The existing-file answers, one per direct reconfiguration, in the order they are passed.
int cancelWhenAsked(const char *) { return 0; }
int cancelIfEverAsked(const char *) { return 0; }
int appendWhenAsked(const char *) { return 1; }
int cancelWithLoggingOff(const char *) { return 0; }

struct LiveLogPaths {
    std::string first;
    std::string second;
    std::string missing;
};

LiveLogPaths liveLogPaths(const AppModel &model)
{
    const std::filesystem::path folder = model.dataFolder();
    return {(folder / "live-first.log").string(), (folder / "live-second.log").string(),
            (folder / "missing" / "live.log").string()};
}

// Raw, unflushed and headerless, as the exact comparisons need.
kit::LoggingOptions rawLog(const std::string &path, kit::ExistingLogFile existingFile)
{
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::raw;
    logging.path = path;
    logging.existingFile = existingFile;
    logging.flushFrequently = false;
    logging.includeHeader = false;
    return logging;
}

kit::LoggingOptions askingSettings(const std::string &path)
{
    return rawLog(path, kit::ExistingLogFile::ask);
}

// False when the change went through, which the caller's check then reports.
bool refusedChange(TerminalSession &session, const kit::LoggingOptions &logging, kx_log_question_fn ask)
{
    try {
        session.reconfigureLogging(logging, ask);
    } catch (const kit::ProfileError &) {
        return true;
    }
    return false;
}

bool keepsFirstLog(const TerminalSession &session, const kit::LoggingOptions &first)
{
    return session.loggingOptions() == first && session.isRunning();
}

// The file's whole text when it reads as UTF-8.
std::optional<std::string> liveLogText(const std::string &path)
{
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes || !kit::text::isWellFormedUtf8(*bytes))
        return std::nullopt;
    return bytes;
}

} // namespace

Task<> liveLoggingChecks(AppModel &model, const Check &check)
{
    const LiveLogPaths paths = liveLogPaths(model);
    const kit::LoggingOptions first = rawLog(paths.first, kit::ExistingLogFile::overwrite);
    model.localTerminal(kit::TerminalOptions(), first, nullptr);
    TerminalSession *session = model.session();
    if (!session)
        throw kit::ProfileError("Missing live logging fixture");
    session->feed("INITIAL_OUTPUT");

    model.changeSettings();
    model.updateDraft([](kit::ConnectionProfile &draft) {
        kit::LoggingOptions logging = draft.loggingOptions();
        logging.mode = kit::SessionLogMode::none;
        draft.setLoggingOptions(logging);
    });
    model.cancelConfiguration();
    check(session->loggingOptions() == first, "Cancel live logging leaves the original stream configured");

    kit::PrivateSessionFile::write("KEEP", paths.second);
    check(refusedChange(*session, askingSettings(paths.second), cancelWhenAsked) &&
              keepsFirstLog(*session, first),
          "existing-file Cancel preserves live logger");
    session->feed("AFTER_CANCEL");
    check(refusedChange(*session, askingSettings(paths.missing), cancelIfEverAsked) &&
              keepsFirstLog(*session, first),
          "failed replacement preserves live logger");
    session->feed("AFTER_ERROR");
    session->reconfigureLogging(askingSettings(paths.second), appendWhenAsked);
    const std::optional<std::string> firstText = liveLogText(paths.first);
    check(firstText && containsText(*firstText, "INITIAL_OUTPUTAFTER_CANCELAFTER_ERROR"),
          "old log flushes all output before successful replacement");
    session->feed("NEW_RAW_OUTPUT");

    model.changeSettings();
    model.updateDraft([](kit::ConnectionProfile &draft) {
        kit::LoggingOptions logging = draft.loggingOptions();
        logging.mode = kit::SessionLogMode::printable;
        logging.existingFile = kit::ExistingLogFile::overwrite;
        draft.setLoggingOptions(logging);
        kit::TerminalOptions options = draft.terminalOptions();
        options.windowTitle = "Live Log Applied";
        draft.setTerminalOptions(options);
    });
    model.applySettings();
    check(model.session() == session && session->isRunning() &&
              session->loggingOptions().mode == kit::SessionLogMode::printable &&
              session->options().windowTitle == "Live Log Applied",
          "Apply changes log and terminal options without replacing the child");

    session->feed(printableMarker);
    session->reconfigureLogging(kit::LoggingOptions(), cancelWithLoggingOff);
    session->feed("AFTER_DISABLE");
    const std::optional<std::string> secondText = liveLogText(paths.second);
    check(secondText == "PRINTABLE_OUTPUT",
          "same-file overwrite and disabling avoid buffered/raw or later output");

    model.changeSettings();
    model.updateDraft([&first](kit::ConnectionProfile &draft) { draft.setLoggingOptions(first); });
    model.applySettings();
    session->stop();
    Task<> ending = waitForChildEnd(*session, loggedSessionEndWait);
    co_await ending;

    const TerminalSession *stopped = session;
    model.reconnect();
    TerminalSession *restarted = model.session();
    check(restarted && restarted != stopped && restarted->loggingOptions() == first,
          "Restart retains the last applied live logging settings");
    if (restarted)
        restarted->stop();
}

} // namespace app::verification
