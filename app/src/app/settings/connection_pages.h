/*
 * The connection settings pages as rows of the configuration window's dispatch
 * (config/panel_dispatch.h): each builds its page over the context's draft bindings and keeps
 * it current while the draft changes.
 */
#pragma once

#include "app/config/panel_dispatch.h"

namespace app {

void addConnectionPages(PageBuilders &pages);

} // namespace app
