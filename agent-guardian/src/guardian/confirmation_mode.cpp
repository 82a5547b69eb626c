/*
 * Confirmation mode (see confirmation_mode.h). The request is written under a temporary name and
 * moved into place in one step, so the application never reads half a question; all three files
 * of the request are removed on every way out once the first was created.
 */
#include "guardian/confirmation_mode.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "guardian/agent_folder_check.h"

namespace guardian {

namespace {

constexpr std::size_t kLongestQuestion = 2048;
constexpr time_t kLongestWaitSeconds = 59; // a wait whose seconds differ by more denies
constexpr long kReplyPollNanoseconds = 50L * 1000 * 1000;

struct RequestFiles {
    char temporary[64];
    char request[64];
    char reply[64];
};

bool name_request(RequestFiles *files)
{
    uint32_t random_values[4];
    if (getrandom(random_values, sizeof random_values, 0) != static_cast<ssize_t>(sizeof random_values))
        return false;
    char name[41];
    std::snprintf(name, sizeof name, "confirm-%08x%08x%08x%08x", random_values[0], random_values[1],
                  random_values[2], random_values[3]);
    std::snprintf(files->temporary, sizeof files->temporary, "%s.tmp", name);
    std::snprintf(files->request, sizeof files->request, "%s.request", name);
    std::snprintf(files->reply, sizeof files->reply, "%s.reply", name);
    return true;
}

// The question under the temporary name, then moved to the request name. False on a short write
// or a failed move; *created tells whether the temporary file came to exist.
bool publish_request(int folder_fd, const RequestFiles &files, const char *question, std::size_t length,
                     bool *created)
{
    int fd = openat(folder_fd, files.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    *created = fd >= 0;
    if (fd < 0)
        return false;
    ssize_t written = write(fd, question, length);
    close(fd);
    if (written != static_cast<ssize_t>(length))
        return false;
    return renameat(folder_fd, files.temporary, folder_fd, files.request) == 0;
}

// A reply allows only as a regular 0600 file with one link, owned by us, holding exactly "1".
bool reply_allows(int reply_fd)
{
    struct stat status {};
    if (fstat(reply_fd, &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != geteuid())
        return false;
    if ((status.st_mode & 0777) != 0600 || status.st_size != 1)
        return false;
    char bytes[2];
    return read(reply_fd, bytes, sizeof bytes) == 1 && bytes[0] == '1';
}

void sleep_one_poll()
{
    struct timespec remaining = {0, kReplyPollNanoseconds};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

// Waits for the reply while the agent that asked is still our parent.
bool wait_for_reply(int folder_fd, const char *reply_name)
{
    pid_t parent = getppid();
    struct timespec start {
    }, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    now = start;
    if (parent < 2 || getppid() != parent)
        return false;
    for (;;) {
        if (now.tv_sec - start.tv_sec > kLongestWaitSeconds)
            return false;
        int reply_fd = openat(folder_fd, reply_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (reply_fd >= 0) {
            bool allowed = reply_allows(reply_fd);
            close(reply_fd);
            return allowed;
        }
        if (errno != ENOENT)
            return false;
        sleep_one_poll();
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (getppid() != parent)
            return false;
    }
}

bool question_asked(int argc)
{
    const char *prompt = getenv("SSH_ASKPASS_PROMPT");
    return prompt != nullptr && std::strcmp(prompt, "confirm") == 0 && argc == 2;
}

} // namespace

int run_confirmation(int argc, char **argv)
{
    if (!question_asked(argc))
        return kConfirmDeny;
    const char *folder = getenv("TIDEWELL_AGENT_CONFIRM_ROOT");
    if (!agent_folder_name_ok(folder))
        return kConfirmDeny;
    const char *question = argv[1];
    std::size_t length = strnlen(question, kLongestQuestion + 1);
    if (length < 1 || length > kLongestQuestion)
        return kConfirmDeny;

    struct stat folder_status {};
    int folder_fd = open_agent_folder(folder, &folder_status);
    if (folder_fd < 0)
        return kConfirmDeny;
    RequestFiles files;
    bool created = false;
    bool allowed = false;
    if (name_request(&files)) {
        if (publish_request(folder_fd, files, question, length, &created))
            allowed = wait_for_reply(folder_fd, files.reply);
        if (created) {
            unlinkat(folder_fd, files.temporary, 0);
            unlinkat(folder_fd, files.request, 0);
            unlinkat(folder_fd, files.reply, 0);
        }
    }
    close(folder_fd);
    return allowed ? kConfirmAllow : kConfirmDeny;
}

} // namespace guardian
