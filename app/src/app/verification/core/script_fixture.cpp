/*
 * The fake helper's launch (script_fixture.h).
 */
#include "app/verification/core/script_fixture.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <QByteArray>

#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait readyWait{200, 20ms};

} // namespace

const BoundedWait verificationSheetWait{200, 20ms};

std::string fixtureWord(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16 & 0xff), char(value >> 8 & 0xff), char(value & 0xff)};
}

std::string fixtureString(std::string_view utf8)
{
    return fixtureWord(static_cast<std::uint32_t>(utf8.size())) + std::string(utf8);
}

std::string base64Argument(std::string_view bytes)
{
    return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

Task<ScriptFixture> launchScriptFixture(AppModel &model, ScriptFixtureLaunch launch, WaitSleep sleep)
{
    auto made = std::make_unique<TerminalSession>(kit::TerminalOptions{});
    LaunchRequest request;
    request.path = "/usr/bin/python3";
    request.arguments = {"-u", "-c", std::move(launch.script)};
    if (launch.argument)
        request.arguments.push_back(std::move(*launch.argument));
    request.title = std::move(launch.title);
    request.storageDirectory = model.storageDirectory();
    request.flags = launch.flags;
    request.sshServerIdentity = std::move(launch.sshServerIdentity);
    made->launch(request);

    ScriptFixture fixture{made.get(), nullptr};
    model.replace(std::move(made), true);
    fixture.controller = model.terminalController();
    if (!fixture.controller || !fixture.session)
        throw kit::ProfileError(launch.missingWindow);

    if (launch.readyText.empty())
        co_return fixture;
    const QPointer<TerminalSession> session = fixture.session;
    Task<bool> ready = waitBounded(
        readyWait,
        [session, text = launch.readyText] {
            return session && engineText(*session).find(text) != std::string::npos;
        },
        std::move(sleep));
    co_await ready;
    co_return fixture;
}

Task<QPointer<PromptSheet>> waitForVerificationSheet(QPointer<TerminalWindowController> controller,
                                                     std::string missing, WaitSleep sleep, BoundedWait wait)
{
    const auto sheet = [controller]() -> PromptSheet * {
        return controller ? controller->verificationPrompts().alert() : nullptr;
    };
    Task<bool> shown = waitBounded(
        wait, [sheet] { return sheet() != nullptr; }, std::move(sleep));
    co_await shown;
    const QPointer<PromptSheet> found = sheet();
    if (!found)
        throw kit::ProfileError(missing);
    co_return found;
}

} // namespace app::verification
