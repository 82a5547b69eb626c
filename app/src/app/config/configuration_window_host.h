/*
 * ConfigurationWindowHost: what the configuration window's content (content_view.h) asks of the
 * application beyond the pages' host: the About panel, the window it runs in, registered
 * each time it comes on screen (the choosers' parent, raised and levelled with the terminal
 * windows), and the session and trust imports whose review sheets it shows. The application's model is the
 * host.
 */
#pragma once

#include "app/settings/page_host.h"

namespace app {

class SessionImports;
class TrustImports;

class ConfigurationWindowHost : public PageHost {
public:
    virtual void showAbout() = 0;
    // The window that shows the content came on screen.
    virtual void configurationWindowShown(QWidget *window) = 0;
    virtual SessionImports &sessionImports() = 0;
    virtual TrustImports &trustImports() = 0;
};

} // namespace app
