/*
 * Starting, changing and stopping a terminal's session log: the handle owns one kx_logger
 * (logging/kx_logger.h), attaches its log context to the emulator, keeps the previous log when
 * a new one fails or is cancelled, and keeps the last failure's text.
 */
#include "bridge/kx_terminal.h"

#include "base/filename.h"
#include "base/memory.h"
#include "base/strutils.h"
#include "conf/conf.h"
#include "logging/kx_logger.h"
#include "logging/log_context.h"
#include "terminal/lifecycle.h"

namespace {

Conf *log_conf(kx_terminal *t, int type, const char *filename, const char *host, int port,
               int clash, int flush, int header)
{
    Conf *conf = conf_copy(t->conf);
    conf_set_int(conf, CONF_LogType, type);
    conf_set_int(conf, CONF_LogFileClash, clash);
    conf_set_bool(conf, CONF_LogFlush, flush != 0);
    conf_set_bool(conf, CONF_LogHeader, header != 0);
    conf_set_str(conf, CONF_HostName, host);
    conf_set_int(conf, CONF_PortNumber, port);
    Filename *fn = filename_from_str(filename);
    conf_set_filename(conf, CONF_LogFileName, fn);
    filename_free(fn);
    return conf;
}

} // namespace

int kx_terminal_reconfigure_log(kx_terminal *t, int type, const char *filename,
                                const char *host, int port, int clash, int flush, int header,
                                kx_log_question_fn ask)
{
    if (type < 0 || type > 2 || clash < -1 || clash > 1)
        return 0;
    if (t->logger)
        logflush(kx_logger_context(t->logger));
    Conf *conf = log_conf(t, type, filename, host, port, clash, flush, header);
    kx_logger *logger = type != 0 ? kx_logger_open(conf, ask) : nullptr;
    if (logger && kx_logger_cancelled(logger)) {
        kx_logger_free(logger);
        conf_free(conf);
        return -1;
    }
    const char *error = kx_logger_error(logger);
    if (*error) {
        replace_owned_text(&t->last_log_error, dupstr(error));
        kx_logger_free(logger);
        conf_free(conf);
        return 0;
    }
    replace_owned_text(&t->last_log_error, nullptr);
    kx_terminal_close_log(t);
    t->logger = logger;
    conf_free(t->conf);
    t->conf = conf;
    term_provide_logctx(t->term, kx_logger_context(logger));
    /* The new configuration carries every staged option; apply them all, not only the part
     * the emulator reads, so that nothing is left half in force. */
    kx_terminal_apply_options(t, 0);
    return 1;
}

int kx_terminal_start_log(kx_terminal *t, int type, const char *filename, const char *host,
                          int port, int clash, int flush, int header, kx_log_question_fn ask)
{
    if (t->logger)
        return 0;
    return kx_terminal_reconfigure_log(t, type, filename, host, port, clash, flush, header,
                                       ask) == 1
               ? 1
               : 0;
}

void kx_terminal_close_log(kx_terminal *t)
{
    term_provide_logctx(t->term, nullptr);
    if (!t->logger)
        return;
    kx_logger_close(t->logger);
    const char *error = kx_logger_error(t->logger);
    if (*error)
        replace_owned_text(&t->last_log_error, dupstr(error));
    kx_logger_free(t->logger);
    t->logger = nullptr;
}

const char *kx_terminal_log_error(kx_terminal *t)
{
    const char *error = kx_logger_error(t->logger);
    if (*error)
        return error;
    return t->last_log_error ? t->last_log_error : "";
}
