/*
 * The connection settings pages as rows of the configuration window's dispatch
 * (settings/page_registry.h): each builds its page over the context's draft bindings and keeps
 * it current while the draft changes.
 */
#pragma once

#include "app/settings/page_registry.h"

namespace app {

class SettingsPage;

// `page`, made to refresh whenever the context's draft changes.
QWidget *following(SettingsPage *page, const PanelContext &context);

void addConnectionPages(PageBuilders &pages);

} // namespace app
