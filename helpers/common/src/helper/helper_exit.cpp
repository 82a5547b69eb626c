/*
 * How a helper ends (helper_exit.h).
 */
#include "helper/helper_exit.h"

#include "helper/terminal_output.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace helper {

std::string fatalErrorLine(const std::string &sentence) { return "FATAL ERROR: " + sentence; }

void printFatalError(const std::string &sentence) { writeLineToTerminal(fatalErrorLine(sentence)); }

void keepMemoryPrivate()
{
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

int runHelperMain(const std::function<int()> &body)
{
    keepMemoryPrivate();
    try {
        return body();
    } catch (const FatalError &error) {
        printFatalError(error.what());
    } catch (const HelperExit &exit) {
        return exit.status;
    } catch (const std::exception &error) {
        printFatalError(error.what());
    }
    return 1;
}

} // namespace helper
