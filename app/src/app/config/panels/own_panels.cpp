/*
 * The dispatch rows of the window's own panels; each panel follows the model by itself.
 */
#include "app/config/panels/own_panels.h"

#include "app/config/panels/appearance_panel.h"
#include "app/config/panels/credentials_panel.h"
#include "app/config/panels/serial_panel.h"
#include "app/config/panels/session_panel.h"

namespace app {

void addOwnPanels(PageBuilders &pages)
{
    using P = ConfigurationPage;
    pages[P::session] = [](const PanelContext &c) { return new SessionPanel(c); };
    pages[P::appearance] = [](const PanelContext &c) { return new AppearancePanel(c); };
    pages[P::credentials] = [](const PanelContext &c) { return new CredentialsPanel(c); };
    pages[P::serial] = [](const PanelContext &c) { return new SerialPanel(c); };
}

} // namespace app
