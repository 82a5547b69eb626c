/*
 * The transport control checks (core/suite_entries.h): the keepalive field of the Connection page
 * and the terminal-type field of the Data page typed into with real key presses, their zero,
 * empty and invalid values read back from the draft, and Return on an invalid terminal type
 * refused before any helper starts.
 */
#include "app/application/app_model.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/core/transport_field.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/protocols/native_case_run.h"

#include "kit/records/connection_profile.h"

#include <optional>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

kit::ConnectionOptions draftOptions(const AppModel &model) { return model.draft().connectionOptions(); }

} // namespace

Task<> transportControlChecks(AppModel &model, const Check &check)
{
    model.showConfiguration(true);
    model.setDraft(blankDraft());
    model.setCategory("Connection");
    co_await pause(300ms);
    QWidget *found = model.configurationWindow();
    require(found != nullptr, "Native keepalive field missing");
    QWidget &window = *found;

    co_await typeIntoField(window, std::nullopt, "Native keepalive field missing", "0", true);
    check(draftOptions(model).keepaliveSeconds == 0,
          "native numeric field commits zero as explicit keepalive Off");
    co_await typeIntoField(window, "0", "Updated native keepalive field missing", "", true);
    check(!draftOptions(model).keepaliveSeconds,
          "clearing the native numeric field restores inherited keepalives");

    model.setCategory("Connection/Data");
    model.updateDraft([](kit::ConnectionProfile &draft) {
        draft.username = "test";
        kit::ConnectionOptions options = draft.connectionOptions();
        options.terminalType = "vt100";
        draft.setConnectionOptions(options);
    });
    co_await pause(300ms);
    co_await typeIntoField(window, "vt100", "Native terminal-type field missing", "xterm-256color", true);
    check(draftOptions(model).terminalType == "xterm-256color",
          "native typing updates the selected terminal type");
    co_await typeIntoField(window, "xterm-256color", "Updated native terminal-type field missing", "", true);
    check(!draftOptions(model).terminalType, "clearing terminal type restores backend inheritance");
    co_await typeIntoField(window, "", "Empty native terminal-type field missing", "bad type", false);

    const std::size_t windowsBefore = model.terminalWindows().size();
    sendKeyDown(window, keyEvent(keyCode::returnKey));
    co_await pause(100ms);
    const std::optional<std::string> &error = model.connectionError();
    check(error && error->find("terminal type") != std::string::npos && window.isVisible() &&
              model.terminalWindows().size() == windowsBefore,
          "Return with an invalid terminal type retains Configuration and reports repair guidance before "
          "launching "
          "a helper");
    model.showConfiguration(true);
}

} // namespace app::verification
