/*
 * The guardian-mode command line: "--version" alone, or the agent folder followed by each of
 * the two options at most once, in any order.
 */
#pragma once

namespace guardian {

struct GuardianOptions {
    const char *folder = nullptr; // as written on the command line
    bool unlimited_lifetime = false;
    bool native_confirmation = false;
};

enum class ParsedCommand { Version, Run, UsageError };

ParsedCommand parse_guardian_options(int argc, char **argv, GuardianOptions *options);

} // namespace guardian
