/*
 * The dispatch rows of the Connection, Data, Telnet, Rlogin, Proxy, SSH algorithm and Tunnels
 * pages.
 */
#include "app/settings/connection_pages.h"

#include "app/settings/page_host.h"
#include "app/settings/cipher_order_settings.h"
#include "app/settings/connection_data_settings.h"
#include "app/settings/connection_settings.h"
#include "app/settings/forwarding_settings.h"
#include "app/settings/host_key_settings.h"
#include "app/settings/proxy_settings.h"
#include "app/settings/rekey_settings.h"
#include "app/settings/rlogin_settings.h"
#include "app/settings/telnet_settings.h"

namespace app {

QWidget *following(SettingsPage *page, const PanelContext &context)
{
    page->followDraft(context.configuration);
    return page;
}

void addConnectionPages(PageBuilders &pages)
{
    using P = ConfigurationPage;
    pages[P::connection] = [](const PanelContext &c) {
        return following(new ConnectionSettings(c.connectionOptions, c.kind, c.category), c);
    };
    pages[P::data] = [](const PanelContext &c) {
        return following(new ConnectionDataSettings(c.username, c.connectionOptions, c.kind), c);
    };
    pages[P::telnet] = [](const PanelContext &c) {
        return following(new TelnetSettings(c.connectionOptions, c.kind), c);
    };
    pages[P::rlogin] = [](const PanelContext &c) {
        return following(new RloginSettings(c.connectionOptions, c.kind), c);
    };
    pages[P::rekey] = [](const PanelContext &c) {
        return following(new RekeySettings(c.connectionOptions, c.kind), c);
    };
    pages[P::cipherOrder] = [](const PanelContext &c) {
        return following(new CipherOrderSettings(c.connectionOptions, c.kind), c);
    };
    pages[P::hostKeys] = [](const PanelContext &c) {
        return following(new HostKeySettings(c.connectionOptions, c.kind), c);
    };
    pages[P::proxy] = [](const PanelContext &c) {
        PageHost *host = c.host;
        return following(new ProxySettings(c.connectionOptions, c.kind,
                                           [host] {
                                               if (host)
                                                   host->chooseKey(true);
                                           }),
                         c);
    };
    pages[P::forwarding] = [](const PanelContext &c) {
        return following(new ForwardingSettings(c.connectionOptions, c.kind), c);
    };
}

} // namespace app
