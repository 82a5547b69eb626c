/*
 * The Window/Selection, Window/Selection/Copy, Window/Translation and Window/Colours pages as
 * rows of the configuration window's dispatch (settings/page_registry.h), each over the draft's
 * terminal options and kept current while the draft changes.
 */
#pragma once

#include "app/settings/page_registry.h"

namespace app {

void addWindowOptionPages(PageBuilders &pages);

} // namespace app
