/*
 * The first-failure self-test ending (first_failure_selftest.h).
 */
#include "app/verification/windowbehaviour/first_failure_selftest.h"

#include "app/application/app_model.h"
#include "app/verification/core/run_output.h"

#include <exception>
#include <string>

namespace app::verification {

Task<> concludeFirstFailureSelftest(AppModel &model, Task<> run)
{
    try {
        co_await run;
    } catch (const std::exception &error) {
        model.disconnectAll();
        printLine("SELFTEST FAIL " + AppModel::errorDescription(error));
        endRun(1);
    }
    printLine("SELFTEST PASS");
    endRun(0);
}

} // namespace app::verification
