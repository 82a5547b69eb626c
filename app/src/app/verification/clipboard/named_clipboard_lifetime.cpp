/*
 * The "named-lifetime" self-test (named_clipboard_lifetime.h). The path comes from the
 * environment, so it is judged before anything is read or written, and the seed run writes the
 * archive through the private writer: a planted link is replaced, never followed.
 */
#include "app/verification/clipboard/named_clipboard_lifetime.h"

#include "app/application/app_model.h"
#include "app/session/named_clipboards.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/profile_error.h"
#include "kit/files/private_session_file.h"
#include "kit/records/connection_profile.h"
#include "kit/records/session_archive.h"

#include <cstdlib>
#include <string>

namespace app::verification {

namespace {

const std::string lifetimeTarget = "Lifetime target";
const std::string volatileContents = "VOLATILE_NAMED_CONTENTS";

kit::ConnectionProfile lifetimeProfile()
{
    kit::ConnectionProfile profile("Lifetime", kit::ConnectionKind::ssh, "named-lifetime.example.invalid",
                                   std::nullopt, "", "", 9600);
    kit::TerminalOptions options = profile.terminalOptions();
    options.controlShiftClipboardMode = kit::ClipboardShortcutMode::named;
    profile.setTerminalOptions(options);
    options = profile.terminalOptions();
    options.controlShiftClipboardName = lifetimeTarget;
    profile.setTerminalOptions(options);
    return profile;
}

void seedPhase(const std::filesystem::path &file)
{
    kit::NamedClipboardBank &bank = NamedClipboards::shared().bank;
    bank.write(volatileContents, lifetimeTarget);
    kit::PrivateSessionFile::write(kit::SessionArchive({lifetimeProfile()}).encoded(), file);
    require(bank.read(lifetimeTarget) == volatileContents, "Named lifetime seed failed");
    printLine("PASS first app process holds named contents and exports target metadata before exit");
}

void checkPhase(const std::filesystem::path &file)
{
    const std::optional<std::string> archive = readWholeFile(file.native());
    if (!archive)
        throw kit::ProfileError("The named lifetime archive could not be read: " + file.native());
    checkNamedLifetime(*archive, NamedClipboards::shared().bank);
    printLine("PASS fresh app process retains exported target name but starts with no named contents");
}

Task<> namedLifetimeRun(AppModel &model)
{
    const std::filesystem::path file = namedLifetimeFile(std::getenv("APP_NAMED_LIFETIME_FILE"));
    const char *phase = std::getenv("APP_NAMED_LIFETIME_PHASE");
    if (phase && std::string_view(phase) == "seed")
        seedPhase(file);
    else
        checkPhase(file);
    model.disconnectAll();
    co_return;
}

} // namespace

std::filesystem::path namedLifetimeFile(const char *value)
{
    const std::string_view missing = "Missing private named lifetime archive";
    require(value && hasFixturePrefix(value, kNamedLifetimeFixturePrefix), missing);
    const std::filesystem::path file(value);
    require(isPrivateDataFolder(file.parent_path()), missing);
    return file;
}

void checkNamedLifetime(std::string_view archive, const kit::NamedClipboardBank &bank)
{
    const std::vector<kit::ConnectionProfile> profiles = kit::SessionArchive::decode(archive).profiles();
    const bool namesTarget =
        !profiles.empty() &&
        profiles.front().terminalOptions().controlShiftClipboardMode == kit::ClipboardShortcutMode::named &&
        profiles.front().terminalOptions().controlShiftClipboardName == lifetimeTarget;
    require(namesTarget && archive.find(volatileContents) == std::string_view::npos &&
                !bank.read(lifetimeTarget),
            "Named contents survived app exit or target metadata was lost");
}

Task<> namedClipboardLifetimeChecks(AppModel &model, bool)
{
    co_await concludeSnapshotScenario(model, namedLifetimeRun(model), "SELFTEST PASS");
}

} // namespace app::verification
