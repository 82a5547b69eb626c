/*
 * The right-hand panel of the configuration window: the page of the current category
 * (settings/configuration_page.h) built from the page registry (settings/page_registry.h). Pages
 * register in standardPages(); a page this build does not have yet shows the unavailable notice.
 * ContentView puts the result in its scroll area.
 */
#pragma once

#include "app/settings/page_registry.h"

#include <QWidget>

namespace app {

// The pages and own panels this build has; each settings page adds its row here.
const PageBuilders &standardPages();

// The notice shown where a category has no page.
inline constexpr char unavailableNotice[] = "These options are not available in this build.";

// The panel of the context's category: nothing at all for Session while reconfiguring, the
// page with the framing its category asks for, or the unavailable notice.
QWidget *buildPanel(const PanelContext &context, const PageBuilders &pages = standardPages());

} // namespace app
