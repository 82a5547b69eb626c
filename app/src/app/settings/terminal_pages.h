/*
 * The logging, terminal, window and keyboard settings pages as rows of the configuration
 * window's dispatch (settings/page_registry.h), each built over the context's draft bindings and
 * kept current while the draft changes.
 */
#pragma once

#include "app/settings/page_registry.h"

namespace app {

void addTerminalPages(PageBuilders &pages);

} // namespace app
