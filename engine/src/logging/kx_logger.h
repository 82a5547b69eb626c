/*
 * kx_logger: the bridge's session-log policy. It opens a log context (logging/log_context.h)
 * on a configuration, answers an existing-file clash through the application's question
 * callback, and keeps the text of the failure that stopped logging. The terminal handle's log
 * calls own one of these.
 */
#pragma once

#include <tidewell/kx.h>

struct Conf;
struct LogContext;
struct kx_logger;

/* Makes the log context from conf and opens it at once; ask may be null. */
kx_logger *kx_logger_open(Conf *conf, kx_log_question_fn ask);
LogContext *kx_logger_context(kx_logger *logger);
/* The failure text, or "" (also for a null logger). */
const char *kx_logger_error(kx_logger *logger);
/* 1 when opening was cancelled at the question, or there was no callback to ask; else 0. */
int kx_logger_cancelled(kx_logger *logger);
/* Closes the file and forgets the context; the error text stays. */
void kx_logger_close(kx_logger *logger);
void kx_logger_free(kx_logger *logger);
