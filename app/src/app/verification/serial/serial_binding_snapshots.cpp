/*
 * The "serial-binding" suite's entry: APP_SERIAL_BINDING_REMAINING=1 leaves out the traversal
 * and layout checks; both halves (serial_binding_run.h), then "SNAPSHOT done <directory>".
 */
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/serial/serial_binding_run.h"

#include <cstdlib>
#include <string_view>

namespace app::verification {

namespace {

bool remainingMode()
{
    const char *value = std::getenv("APP_SERIAL_BINDING_REMAINING");
    return value && std::string_view(value) == "1";
}

Task<> bindThenImport(AppModel &model, std::string directory)
{
    Task<SerialBindingRun> binding = bindSerialDevices(model, std::move(directory), remainingMode());
    SerialBindingRun run = co_await binding;
    Task<> importing = importMappedSerial(std::move(run));
    co_await importing;
}

} // namespace

Task<> serialBindingSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = bindThenImport(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
