/*
 * A terminal window of its own model in a private storage world, its session a /bin/sleep child:
 * the start of the X tests about a terminal window's frame and level.
 */
#pragma once

#include "../app/model/model_environment.h"

#include "app/application/app_model.h"

#include <memory>

namespace app {
class TerminalHostWindow;
}

namespace app_test {

class SleepingTerminal {
public:
    SleepingTerminal();
    // The session stopped.
    ~SleepingTerminal();
    SleepingTerminal(const SleepingTerminal &) = delete;
    SleepingTerminal &operator=(const SleepingTerminal &) = delete;

    // Not shown yet.
    app::TerminalHostWindow &window() const;

private:
    const ModelEnvironment environment_{ModelEnvironment::Store::user};
    const std::unique_ptr<app::AppModel> model_ = environment_.makeModel();
};

} // namespace app_test
