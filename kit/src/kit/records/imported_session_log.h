/*
 * The session log of an imported session, as the import review must show it: a session that
 * will log has the path of its log file named, and its existing-file policy, when append or
 * overwrite, becomes ask where the file is already there, so the first open asks before anything
 * is written into a file of the user. A name made only when the session opens (one holding a
 * '&' placeholder) cannot be checked now and is asked too. The Windows conversion and the
 * sessions file import both apply it; the file is looked at, never opened.
 */
#pragma once

#include "kit/records/logging_options.h"

#include <string>
#include <vector>

namespace kit {

// The review's notices for one imported session's logging, in order, after changing its policy
// as above; none when it does not log. `pathNamed` says another notice already names the path.
std::vector<std::string> reviewImportedLog(LoggingOptions &logging, bool pathNamed);

} // namespace kit
