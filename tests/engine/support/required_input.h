/*
 * A test input that scripts/setup installs (a tool, npm data): missing on a developer's machine
 * the test is skipped with the reason; missing under CI (CI set) it is a failure, since there
 * setup has run and a skip would hide a broken install step.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define KESTRUNE_REQUIRE_INPUT(present, reason)                                                              \
    do {                                                                                                     \
        if (!(present)) {                                                                                    \
            if (std::getenv("CI"))                                                                           \
                FAIL() << (reason) << " (scripts/setup installs it)";                                        \
            GTEST_SKIP() << (reason);                                                                        \
        }                                                                                                    \
    } while (0)
