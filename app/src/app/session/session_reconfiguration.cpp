/*
 * Live changes to a TerminalSession: new terminal options staged without a reset, and the
 * engine's session log started, changed or refused. The log calls may ask the existing-log
 * question from inside the engine; while they run every session's tick returns at once.
 */
#include "app/session/terminal_session.h"

#include "kit/base/profile_error.h"

#include <tidewell/kx.h>

namespace app {

namespace {

// Counts one more session asking for as long as it lives.
class AskingGuard {
public:
    explicit AskingGuard(int &count) : count_(count) { ++count_; }
    ~AskingGuard() { --count_; }
    AskingGuard(const AskingGuard &) = delete;
    AskingGuard &operator=(const AskingGuard &) = delete;

private:
    int &count_;
};

struct EngineLogSettings {
    int type, clash, flush, header;
};

EngineLogSettings engineSettings(const kit::LoggingOptions &logging)
{
    return {kit::rawValue(logging.mode), kit::rawValue(logging.existingFile), logging.flushFrequently ? 1 : 0,
            logging.includeHeader ? 1 : 0};
}

} // namespace

void TerminalSession::reconfigure(const kit::TerminalOptions &options)
{
    options.validate();
    if (!isRunning_)
        throw kit::ProfileError("This session has ended. Restart it before changing settings.");
    if (options.value(kit::TerminalValue::localecho) != options_.value(kit::TerminalValue::localecho) ||
        options.value(kit::TerminalValue::localedit) != options_.value(kit::TerminalValue::localedit))
        throw kit::ProfileError("Local echo and line editing apply when opening a new session.");
    kx_terminal_take_bell_event(engine_);
    stageOptions(options, false);
    publish(*this, options_, options, &TerminalSession::optionsChanged);
    appendEvent("Terminal settings changed");
    if (!options.windowTitle.empty())
        setTitle(options.windowTitle);
    screen_->announce();
}

void TerminalSession::configureLogging(const kit::LoggingOptions &logging, const std::string &host, int port,
                                       kx_log_question_fn ask)
{
    logging.validate();
    const EngineLogSettings settings = engineSettings(logging);
    int result = 0;
    {
        AskingGuard asking(sessionsAsking_);
        result = kx_terminal_start_log(engine_, settings.type, logging.path.c_str(), host.c_str(), port,
                                       settings.clash, settings.flush, settings.header, ask);
    }
    if (result != 1) {
        refreshLoggingError();
        throw kit::ProfileError(
            loggingError_.value_or("Session opening was cancelled; the existing log file was preserved."));
    }
    publish(*this, loggingOptions_, logging, &TerminalSession::loggingOptionsChanged);
    loggingHost_ = host;
    loggingPort_ = port;
}

void TerminalSession::reconfigureLogging(const kit::LoggingOptions &logging, kx_log_question_fn ask)
{
    logging.validate();
    if (!isRunning_)
        throw kit::ProfileError("This session has ended. Restart it before changing logging.");
    const EngineLogSettings settings = engineSettings(logging);
    int result = 0;
    {
        AskingGuard asking(sessionsAsking_);
        result =
            kx_terminal_reconfigure_log(engine_, settings.type, logging.path.c_str(), loggingHost_.c_str(),
                                        loggingPort_, settings.clash, settings.flush, settings.header, ask);
    }
    if (result == 1) {
        publish(*this, loggingOptions_, logging, &TerminalSession::loggingOptionsChanged);
        publish(*this, loggingError_, std::optional<std::string>(), &TerminalSession::loggingErrorChanged);
        refreshLoggingError();
        appendEvent("Session logging changed: " + std::string(kit::title(logging.mode)));
        return;
    }
    if (result == -1)
        throw kit::ProfileError("Logging changes were cancelled. The previous log remains active.");
    refreshLoggingError();
    throw kit::ProfileError(
        loggingError_.value_or("Unable to change logging. The previous log remains active."));
}

} // namespace app
