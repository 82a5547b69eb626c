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
    SerialBindingRun run = co_await bindSerialDevices(model, std::move(directory), remainingMode());
    co_await importMappedSerial(std::move(run));
}

} // namespace

Task<> serialBindingSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, bindThenImport(model, directory), "SNAPSHOT done " + directory);
}

} // namespace app::verification
