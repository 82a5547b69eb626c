/*
 * The "application-resize" self-test (core/suite_entries.h): the cell-size checks and, when they
 * return, the move checks, in the frame every sheet self-test shares: one "FAIL" line for a group
 * that throws, every terminal window's session stopped, "SELFTEST PASS" or "SELFTEST FAIL" and
 * the process's end. With `pixels` the suite is the pixel-size checks on the 2x display instead.
 */
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowbehaviour/application_resize_groups.h"

namespace app::verification {

namespace {

Task<> resizeThenMoveChecks(AppModel &model, const Check &check)
{
    Task<> resizing = applicationResizeChecks(model, check);
    co_await resizing;
    Task<> moving = applicationMoveChecks(model, check);
    co_await moving;
}

SheetSelftestGroups applicationResizeGroups(bool pixels)
{
    if (pixels)
        return {applicationPixelResizeChecks, "applicationPixelResizeChecks", nullptr, "", ""};
    return {resizeThenMoveChecks, "applicationResizeChecks", nullptr, "", ""};
}

} // namespace

Task<> applicationResizeSelftest(AppModel &model, bool pixels)
{
    Task<> run = sheetSelftest(model, applicationResizeGroups(pixels));
    co_await run;
}

} // namespace app::verification
