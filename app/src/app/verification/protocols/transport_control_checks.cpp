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
#include "app/verification/core/transport_views.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/protocols/native_case_run.h"

#include "kit/records/connection_profile.h"

#include <QLineEdit>

#include <optional>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

// The window's first editable line edit, the first showing `text` when one is given; gathered
// afresh, since a page change replaces the fields.
QLineEdit *editableField(QWidget &window, const std::optional<QString> &text, std::string_view missing)
{
    for (QLineEdit *field : transportViews<QLineEdit>(&window))
        if (!field->isReadOnly() && (!text || field->text() == *text))
            return field;
    throw kit::ProfileError(std::string(missing));
}

kit::ConnectionOptions draftOptions(const AppModel &model) { return model.draft().connectionOptions(); }

Task<> typeInto(QWidget &window, const std::optional<QString> &shown, std::string_view missing,
                const QString &text, bool commit)
{
    Task<> typing = typeTransportField(text, *editableField(window, shown, missing), window, commit);
    co_await typing;
}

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

    co_await typeInto(window, std::nullopt, "Native keepalive field missing", "0", true);
    check(draftOptions(model).keepaliveSeconds == 0,
          "native numeric field commits zero as explicit keepalive Off");
    co_await typeInto(window, "0", "Updated native keepalive field missing", "", true);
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
    co_await typeInto(window, "vt100", "Native terminal-type field missing", "xterm-256color", true);
    check(draftOptions(model).terminalType == "xterm-256color",
          "native typing updates the selected terminal type");
    co_await typeInto(window, "xterm-256color", "Updated native terminal-type field missing", "", true);
    check(!draftOptions(model).terminalType, "clearing terminal type restores backend inheritance");
    co_await typeInto(window, "", "Empty native terminal-type field missing", "bad type", false);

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
