/*
 * The bridge's log policy: event lines are dropped unless they report a failure, the question
 * goes to the application's callback, and errors are kept as text for the handle to show.
 */
#include "logging/kx_logger.h"

#include <cstring>

#include "base/filename.h"
#include "base/memory.h"
#include "base/strutils.h"
#include "logging/log_context.h"

struct kx_logger {
    LogPolicy policy;
    LogContext *ctx;
    kx_log_question_fn ask;
    char *error;
    bool cancelled;
};

namespace {

kx_logger *from_policy(LogPolicy *lp) { return reinterpret_cast<kx_logger *>(lp); }

void set_error(kx_logger *logger, const char *text)
{
    sfree(logger->error);
    logger->error = dupstr(text);
}

void logger_event(LogPolicy *lp, const char *text)
{
    if (strstr(text, "due to error"))
        set_error(from_policy(lp), text);
}

/* Anything but append or overwrite, a negative answer included, cancels: the answer is
 * needed now, and a log left waiting would queue output without end. */
LogOpenMode logger_ask(LogPolicy *lp, const Filename *fn)
{
    kx_logger *logger = from_policy(lp);
    const int answer = logger->ask ? logger->ask(filename_to_str(fn)) : 0;
    logger->cancelled = answer <= 0;
    if (logger->cancelled)
        return LogOpenMode::cancel;
    return answer == 1 ? LogOpenMode::append : LogOpenMode::overwrite;
}

void logger_error(LogPolicy *lp, const char *text) { set_error(from_policy(lp), text); }

const LogPolicyVtable logger_vtable = {logger_event, logger_ask, logger_error};

}  // namespace

kx_logger *kx_logger_open(Conf *conf, kx_log_question_fn ask)
{
    kx_logger *logger = snew(kx_logger);
    logger->policy.vt = &logger_vtable;
    logger->ask = ask;
    logger->error = nullptr;
    logger->cancelled = false;
    logger->ctx = log_init(&logger->policy, conf);
    logfopen(logger->ctx);
    return logger;
}

LogContext *kx_logger_context(kx_logger *logger) { return logger ? logger->ctx : nullptr; }

const char *kx_logger_error(kx_logger *logger)
{
    return logger && logger->error ? logger->error : "";
}

int kx_logger_cancelled(kx_logger *logger) { return logger && logger->cancelled ? 1 : 0; }

void kx_logger_close(kx_logger *logger)
{
    if (logger->ctx)
        log_free(logger->ctx);
    logger->ctx = nullptr;
}

void kx_logger_free(kx_logger *logger)
{
    if (!logger)
        return;
    kx_logger_close(logger);
    sfree(logger->error);
    sfree(logger);
}
