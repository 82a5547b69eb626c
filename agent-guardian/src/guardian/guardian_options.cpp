/*
 * Guardian-mode command line (see guardian_options.h).
 */
#include "guardian/guardian_options.h"

#include <cstring>

#include "guardian/agent_folder_check.h"

namespace guardian {

namespace {

struct OptionRow {
    const char *name;
    bool GuardianOptions::*flag;
};

constexpr OptionRow kOptions[] = {
    {"--allow-unlimited-lifetime", &GuardianOptions::unlimited_lifetime},
    {"--native-confirmation", &GuardianOptions::native_confirmation},
};

// Sets the option's flag; false for an unknown option or one given before.
bool take_option(const char *argument, GuardianOptions *options)
{
    for (const OptionRow &row : kOptions) {
        if (std::strcmp(argument, row.name) != 0)
            continue;
        if (options->*row.flag)
            return false;
        options->*row.flag = true;
        return true;
    }
    return false;
}

} // namespace

ParsedCommand parse_guardian_options(int argc, char **argv, GuardianOptions *options)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return ParsedCommand::Version;
    if (argc < 2 || argc > 4)
        return ParsedCommand::UsageError;
    if (!agent_folder_name_ok(argv[1]))
        return ParsedCommand::UsageError;
    options->folder = argv[1];
    for (int i = 2; i < argc; i++)
        if (!take_option(argv[i], options))
            return ParsedCommand::UsageError;
    return ParsedCommand::Run;
}

} // namespace guardian
