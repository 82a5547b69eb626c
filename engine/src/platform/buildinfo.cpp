/*
 * Build facts: the engine links no graphical toolkit, so it has no toolkit version.
 */
#include "platform/buildinfo.h"

const char *buildinfo_gtk_version()
{
    return nullptr;
}
