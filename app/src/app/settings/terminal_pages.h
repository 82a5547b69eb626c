/*
 * The logging, terminal, window and keyboard settings pages as rows of the configuration
 * window's dispatch (config/panel_dispatch.h), each built over the context's draft bindings and
 * kept current while the draft changes.
 */
#pragma once

#include "app/config/panel_dispatch.h"

namespace app {

void addTerminalPages(PageBuilders &pages);

} // namespace app
