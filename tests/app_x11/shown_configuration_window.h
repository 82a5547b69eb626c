/*
 * A configuration window of its own model in a private storage world, shown on the X server:
 * the start of the X tests that lay the window out at the server's font.
 */
#pragma once

#include "../app/model/model_environment.h"

#include "app/config/content_view.h"

#include <memory>

namespace app_test {

struct ShownConfigurationWindow {
    ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model = environment.makeModel();
    app::ContentView view{*model};

    // Shows the window and waits until it is on screen (and, when asked, the active window).
    bool show(bool active = false);
};

} // namespace app_test
