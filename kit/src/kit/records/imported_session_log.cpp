/*
 * reviewImportedLog (imported_session_log.h). Whatever is at the path counts as there, a link
 * or a folder too, and so does a path that cannot be looked at.
 */
#include "kit/records/imported_session_log.h"

#include <cerrno>
#include <sys/stat.h>

namespace kit {

namespace {

bool somethingIsAt(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

} // namespace

std::vector<std::string> reviewImportedLog(LoggingOptions &logging, bool pathNamed)
{
    if (logging.mode == SessionLogMode::none)
        return {};
    std::vector<std::string> notices;
    if (!pathNamed)
        notices.push_back("This session logs its output to " + logging.path + ".");
    if (logging.existingFile == ExistingLogFile::ask)
        return notices;
    if (logging.path.find('&') != std::string::npos) {
        logging.existingFile = ExistingLogFile::ask;
        notices.push_back("The log file is named when the session opens, so its existing-file policy is now "
                          "Ask: opening the session asks before writing into a file that is already there.");
    } else if (somethingIsAt(logging.path)) {
        logging.existingFile = ExistingLogFile::ask;
        notices.push_back("The log file already exists, so its existing-file policy is now Ask: opening the "
                          "session asks before writing into it.");
    }
    return notices;
}

} // namespace kit
