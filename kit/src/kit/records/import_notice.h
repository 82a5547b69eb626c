/*
 * WindowsImportNotice: one entry of an import review's notice list, about one session or a group
 * of sections. Named for the Windows conversion report it began with; a sessions file's import
 * gives the same notices about the sessions it refuses and the logs they write.
 */
#pragma once

#include "kit/base/uuid.h"

#include <string>

namespace kit {

struct WindowsImportNotice {
    Uuid id = Uuid::random();
    std::string session; // a session's name, or a group label
    std::string message; // one or more complete sentences
};

} // namespace kit
