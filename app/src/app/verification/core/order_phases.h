/*
 * The order in which every algorithm-order scenario runs its phases, whatever its family: the
 * lifecycle in full mode, the configuration page and its pictures in every mode, the warning in
 * full mode, then the remaining checks unless the layout mode runs; every session is then
 * disconnected. Each scenario names its own phases and its own finish line.
 */
#pragma once

#include "app/tasks/task.h"

#include <functional>
#include <vector>

namespace app {

class AppModel;

namespace verification {

using OrderPhase = std::function<Task<>()>;

struct OrderPhases {
    OrderPhase lifecycle; // full mode
    OrderPhase pictures; // every mode
    OrderPhase warning = {}; // full mode, after the pictures; none: no such phase
    std::vector<OrderPhase> remaining = {}; // every mode but layout, in their order
};

// The phases awaited in that order as `full` and `layout` allow, then model.disconnectAll().
// A phase's error passes, before any later phase starts.
Task<> runOrderPhases(AppModel &model, bool full, bool layout, OrderPhases phases);

} // namespace verification
} // namespace app
