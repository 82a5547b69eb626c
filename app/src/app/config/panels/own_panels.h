/*
 * The dispatch rows of the configuration window's own panels: Session, Appearance, Credentials
 * and Serial (panel_dispatch.h frames the last three).
 */
#pragma once

#include "app/settings/page_registry.h"

namespace app {

void addOwnPanels(PageBuilders &pages);

} // namespace app
