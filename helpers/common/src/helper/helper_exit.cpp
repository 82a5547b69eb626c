/*
 * Writing the helper's own lines to the terminal (helper_exit.h). The terminal is in raw mode,
 * so a line ends with CR LF.
 */
#include "helper/helper_exit.h"

#include <cerrno>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace helper {

void writeToTerminal(const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            int ready = ::poll(&p, 1, 2000);
            if (ready == 0 || (ready < 0 && errno != EINTR))
                return; // nobody reads the terminal: give up rather than hang
        } else {
            return;
        }
    }
}

std::string fatalErrorLine(const std::string &sentence) { return "\r\nFATAL ERROR: " + sentence + "\r\n"; }

void printFatalError(const std::string &sentence) { writeToTerminal(fatalErrorLine(sentence)); }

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
