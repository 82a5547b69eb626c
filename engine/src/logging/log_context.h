/*
 * A session log: copies a terminal's output to a file as the configuration asks (type, file
 * name template, what to do with an existing file, header line). What happens on a question or
 * a failure is left to a policy object (logging/kx_logger.h supplies the bridge's one).
 */
#pragma once

#include <cstddef>

struct Conf;
struct Filename;
struct LogContext;

/* LogType values in the configuration. */
enum class LogType : int { none = 0, printable = 1, raw = 2, ssh_packets = 3, ssh_raw = 4 };

/* The answer to "the file already holds data": what to open it for. */
enum class LogOpenMode : int { cancel = 0, append = 1, overwrite = 2 };

struct LogPolicy;
struct LogPolicyVtable {
    /* An event-log line about the log (its outcome, a failure while writing). */
    void (*event)(LogPolicy *lp, const char *text);
    /* Asked, synchronously, when the chosen file exists and is not empty. */
    LogOpenMode (*ask)(LogPolicy *lp, const Filename *fn);
    /* A failure that stopped logging. */
    void (*error)(LogPolicy *lp, const char *text);
};
struct LogPolicy {
    const LogPolicyVtable *vt;
};

/* Takes a private copy of conf. */
LogContext *log_init(LogPolicy *lp, Conf *conf);
/* Opens the file when the log is closed and has a type; asks the policy on a clash. */
void logfopen(LogContext *ctx);
void logwrite(LogContext *ctx, const void *data, size_t len);
/* Writes the byte when the log's type is the given one. */
void logtraffic(LogContext *ctx, unsigned char c, LogType type);
void logflush(LogContext *ctx);
void logprintf(LogContext *ctx, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* Closes the file (reporting a failure to the policy) and frees the context. */
void log_free(LogContext *ctx);
