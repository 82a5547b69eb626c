/*
 * The session log's state machine: closed, opening (a question pending), open, error. Output
 * that arrives while the file is being opened is queued and written once it is open; after any
 * failure the log writes nothing until it is replaced. Texts go to the policy (log_context.h).
 */
#include "logging/log_context.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/bufchain.h"
#include "base/filename.h"
#include "base/memory.h"
#include "base/strutils.h"
#include "conf/conf.h"
#include "logging/log_filename.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

enum class LogState { closed, opening, open, error };

constexpr const char header_format[] =
    "=~=~=~=~=~=~=~=~=~=~=~= Morva log %s =~=~=~=~=~=~=~=~=~=~=~=\r\n";
constexpr const char header_time_format[] = "%Y.%m.%d %H:%M:%S";
constexpr const char outcome_format[] = "%s session log (%s mode) to file: %s";
constexpr const char write_failed[] = "Disabled writing session log due to error while writing";
constexpr const char flush_failed[] = "Disabled writing session log due to error while flushing";
constexpr const char close_failed[] = "Disabled writing session log due to error while closing";

}  // namespace

struct LogContext {
    FILE *file;
    LogState state;
    LogPolicy *lp;
    Conf *conf;
    LogType type;
    Filename *current;
    bufchain queue;
    struct tm opened_at;
};

namespace {

const char *mode_word(LogType type)
{
    switch (type) {
    case LogType::printable: return "ASCII";
    case LogType::raw: return "raw";
    case LogType::ssh_packets: return "SSH packets";
    case LogType::ssh_raw: return "SSH raw data";
    default: return "unknown";
    }
}

/* Session output can hold secrets: a new file is the owner's alone; an existing file keeps
 * the mode it has. Peer bytes go to a regular file only, and opening never waits. */
FILE *open_log_file(const Filename *fn, LogOpenMode mode)
{
    const bool append = mode == LogOpenMode::append;
    const int fd = open_regular_for_write(fn, append);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, append ? "a" : "w");
    if (!file)
        close(fd);
    return file;
}

void close_file(LogContext *ctx)
{
    if (fclose(ctx->file) != 0)
        ctx->lp->vt->error(ctx->lp, close_failed);
    ctx->file = nullptr;
}

void stop_after_failure(LogContext *ctx)
{
    if (ctx->file)
        close_file(ctx);
    ctx->state = LogState::error;
}

LogOpenMode mode_for_existing_file(LogContext *ctx)
{
    switch (conf_get_int(ctx->conf, CONF_LogFileClash)) {
    case 1: return LogOpenMode::overwrite;
    case 0: return LogOpenMode::append;
    default: ctx->state = LogState::opening; return ctx->lp->vt->ask(ctx->lp, ctx->current);
    }
}

void write_header(LogContext *ctx)
{
    char stamp[64];
    strftime(stamp, sizeof stamp, header_time_format, &ctx->opened_at);
    logprintf(ctx, header_format, stamp);
}

void finish_open(LogContext *ctx, LogOpenMode mode)
{
    const char *outcome = "Disabled writing";
    const bool tried = mode != LogOpenMode::cancel;
    bool opened = false;
    ctx->state = LogState::error;
    if (tried) {
        ctx->file = open_log_file(ctx->current, mode);
        opened = ctx->file != nullptr;
        outcome = !opened                        ? "Error writing"
                  : mode == LogOpenMode::append ? "Appending"
                                                : "Writing new";
        if (opened) {
            ctx->state = LogState::open;
            if (conf_get_bool(ctx->conf, CONF_LogHeader))
                write_header(ctx);
        }
    }
    char *text = dupprintf(outcome_format, outcome, mode_word(ctx->type),
                           filename_to_str(ctx->current));
    ctx->lp->vt->event(ctx->lp, text);
    if (tried && !opened)
        ctx->lp->vt->error(ctx->lp, text);
    sfree(text);

    while (bufchain_size(&ctx->queue) > 0) {
        const ptrlen data = bufchain_prefix(&ctx->queue);
        logwrite(ctx, data.ptr, data.len);
        bufchain_consume(&ctx->queue, data.len);
    }
    logflush(ctx);
}

}  // namespace

LogContext *log_init(LogPolicy *lp, Conf *conf)
{
    LogContext *ctx = snew(LogContext);
    ctx->file = nullptr;
    ctx->state = LogState::closed;
    ctx->lp = lp;
    ctx->conf = conf_copy(conf);
    ctx->type = LogType(conf_get_int(ctx->conf, CONF_LogType));
    ctx->current = filename_from_str("");
    bufchain_init(&ctx->queue);
    ctx->opened_at = {};
    return ctx;
}

void logfopen(LogContext *ctx)
{
    if (ctx->state != LogState::closed || ctx->type == LogType::none)
        return;
    ctx->opened_at = ltime();
    filename_free(ctx->current);
    ctx->current = expand_log_filename(
        filename_to_str(conf_get_filename(ctx->conf, CONF_LogFileName)), conf_dest(ctx->conf),
        conf_get_int(ctx->conf, CONF_PortNumber), ctx->opened_at);
    const LogOpenMode mode = open_for_write_would_lose_data(ctx->current)
                                 ? mode_for_existing_file(ctx)
                                 : LogOpenMode::overwrite;
    finish_open(ctx, mode);
}

void logwrite(LogContext *ctx, const void *data, size_t len)
{
    if (ctx->state == LogState::closed)
        logfopen(ctx);
    if (ctx->state == LogState::opening) {
        bufchain_add(&ctx->queue, data, len);
    } else if (ctx->state == LogState::open && fwrite(data, 1, len, ctx->file) < len) {
        stop_after_failure(ctx);
        ctx->lp->vt->event(ctx->lp, write_failed);
    }
}

void logtraffic(LogContext *ctx, unsigned char c, LogType type)
{
    if (ctx->type != LogType::none && ctx->type == type)
        logwrite(ctx, &c, 1);
}

void logflush(LogContext *ctx)
{
    if (ctx->type == LogType::none || ctx->state != LogState::open)
        return;
    if (fflush(ctx->file) != 0) {
        stop_after_failure(ctx);
        ctx->lp->vt->error(ctx->lp, flush_failed);
    }
}

void logprintf(LogContext *ctx, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char *text = dupvprintf(fmt, ap);
    va_end(ap);
    logwrite(ctx, text, strlen(text));
    sfree(text);
}

void log_free(LogContext *ctx)
{
    if (ctx->file)
        close_file(ctx);
    bufchain_clear(&ctx->queue);
    filename_free(ctx->current);
    conf_free(ctx->conf);
    sfree(ctx);
}
