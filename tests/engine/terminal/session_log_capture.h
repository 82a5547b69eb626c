/*
 * What a terminal writes to its session log while some output is shown: a logger opened on a
 * file in a fresh temporary folder, the terminal's log context pointed at it for the duration
 * of `show`, and the file's whole contents read back.
 */
#pragma once

#include "base/filename.h"
#include "conf/conf.h"
#include "logging/kx_logger.h"
#include "logging/log_context.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

inline std::string sessionLogOf(Terminal *term, LogType type, const std::function<void()> &show)
{
    char dir[] = "/tmp/kestrune-term-log-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        ADD_FAILURE() << "no temporary folder for the session log";
        return {};
    }
    const std::string path = std::string(dir) + "/out.log";
    Filename *fn = filename_from_str(path.c_str());
    conf_set_filename(term->conf, CONF_LogFileName, fn);
    filename_free(fn);
    conf_set_int(term->conf, CONF_LogType, int(type));
    conf_set_bool(term->conf, CONF_LogHeader, false);
    kx_logger *logger = kx_logger_open(term->conf, nullptr);
    term->logctx = kx_logger_context(logger);
    EXPECT_NE(term->logctx, nullptr);
    show();
    kx_logger_close(logger);
    kx_logger_free(logger);
    term->logctx = nullptr;

    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    std::filesystem::remove_all(dir);
    return contents.str();
}
