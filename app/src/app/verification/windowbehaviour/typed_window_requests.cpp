/*
 * The typed window requests of the window-behaviour scenarios (typed_window_requests.h).
 */
#include "app/verification/windowbehaviour/typed_window_requests.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"

#include "kit/records/connection_profile.h"

namespace app::verification {

std::string printfRequestLine(std::string_view sequence, std::string_view prefix, std::string_view word)
{
    return "printf '" + std::string(sequence) + "%s%s\\r\\n' " + std::string(prefix) + " " +
           std::string(word) + "\r";
}

std::string printedMarker(std::string_view prefix, std::string_view word)
{
    return std::string(prefix) + std::string(word);
}

Task<bool> markerShown(const TerminalSession &session, std::string marker, BoundedWait wait)
{
    Task<bool> waiting =
        waitBounded(wait, [&session, marker] { return containsText(engineText(session), marker); });
    co_return co_await waiting;
}

kit::TerminalOptions requestFixtureOptions()
{
    kit::TerminalOptions options;
    options.initialDimensions = kit::TerminalDimensions(80, 24);
    options.font = kit::TerminalFont{"Menlo-Regular", 14};
    return options;
}

TerminalOptionsChange requestBlock(bool blocked)
{
    return [blocked](kit::TerminalOptions &options) {
        options.setFlag(kit::TerminalFlag::no_remote_resize, blocked);
    };
}

void applyLive(AppModel &model, const TerminalOptionsChange &change)
{
    model.changeSettings();
    updateDraftOptions(model, change);
    model.applySettings();
}

} // namespace app::verification
