/*
 * The Windows import of a proxy route (proxy_import.h).
 */
#include "app/verification/forwarding/proxy_import.h"

#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/forwarding/proxy_check.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"

#include <QDialog>
#include <QPointer>

#include <algorithm>
#include <array>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::ProxyMethod;

constexpr auto captureSettle = 250ms;
// The credentials the export carries, which neither the review nor the archive may show.
constexpr char exportedProxyUser[] = "krdsxbphm-fhwyuyl-xlqoi-kapn";
constexpr char exportedProxyPassword[] = "abandoned-imported-relay-codewrd";

std::string sessionName(const kit::ProxyOptions &proxy)
{
    return "WindowsProxy" + std::to_string(windowsProxyMethodNumber(proxy.method));
}

void requireRouteKept(const AppModel &model, const std::vector<kit::ConnectionProfile> &before,
                      const kit::ProxyOptions &proxy)
{
    const auto &preview = model.importPreview();
    const bool kept = preview && !preview->archive.profiles().empty() && preview->skippedCount == 0 &&
                      model.connections() == before &&
                      preview->archive.profiles().front().connectionOptions().proxy == proxy;
    require(kept, "Windows conversion did not keep the intended proxy route");
}

void requireCredentialsWithheld(const SessionImportPreview &preview)
{
    const std::string review = reviewReport(preview.notices);
    const std::string archive = preview.archive.encoded();
    for (const std::string_view credential : {exportedProxyUser, exportedProxyPassword})
        require(!reportLeaks(review, credential) && !reportLeaks(archive, credential),
                "Windows proxy credential reached the review or saved archive");
}

// Each appearance settles first; a window without its review sheet takes no capture.
Task<> captureJumpReview(AppModel &model, const std::string &directory, const WaitSleep &sleep)
{
    kit::posix::createFolders(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> settle = sleep(captureSettle);
        co_await settle;
        const QPointer<QDialog> sheet = reviewSheet(model);
        if (!sheet)
            continue;
        Task<> captured =
            capture(snapshotImagePath(directory, "windows-jump-review", appearance), sheet, false, sleep);
        co_await captured;
    }
}

const kit::ConnectionProfile &savedImport(const AppModel &model, const std::string &name)
{
    const auto &saved = model.connections();
    const auto found = std::find_if(saved.begin(), saved.end(), [&](const kit::ConnectionProfile &profile) {
        return profile.name == name;
    });
    require(found != saved.end(), "Imported connection was not saved");
    return *found;
}

void requireLaunchRefused(AppModel &model)
{
    const std::size_t windows = model.terminalWindows().size();
    const bool launched = model.connect(model.draft());
    const auto &error = model.connectionError();
    require(!launched && model.terminalWindows().size() == windows && error &&
                error->find("private-key") != std::string::npos,
            "Windows key reference did not block launch");
}

} // namespace

std::uint32_t windowsProxyMethodNumber(ProxyMethod method)
{
    return method == ProxyMethod::sshJump ? 6u : static_cast<std::uint32_t>(kit::code(method));
}

std::string windowsProxyExport(const kit::ProxyOptions &proxy, std::int64_t destinationPort)
{
    const std::string user = proxy.jumpUsername.value_or(exportedProxyUser);
    const RegistrySection section{sessionSectionPath(sessionName(proxy)),
                                  {{"HostName", std::string("127.0.0.1")},
                                   {"PortNumber", static_cast<std::uint32_t>(destinationPort)},
                                   {"UserName", std::string("test")},
                                   {"PublicKeyFile", std::string("C:\\TestKeys\\destination.qkf")},
                                   {"CloseOnExit", 0u},
                                   {"TryAgent", 0u},
                                   {"ProxyMethod", windowsProxyMethodNumber(proxy.method)},
                                   {"ProxyHost", std::string("127.0.0.1")},
                                   {"ProxyPort", static_cast<std::uint32_t>(proxy.port)},
                                   {"ProxyLocalhost", 1u},
                                   {"ProxyUsername", user},
                                   {"ProxyPassword", std::string(exportedProxyPassword)}}};
    return registryExport({section}, {.finalLineFeed = false});
}

Task<kit::ConnectionProfile> importProxyFixture(AppModel &model, const ProxyFixture &fixture,
                                                kit::ProxyOptions proxy, std::string directory,
                                                WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    const std::string name = sessionName(proxy);
    const std::filesystem::path file = model.dataFolder() / (name + ".reg");
    kit::PrivateSessionFile::write(windowsProxyExport(proxy, fixture.port), file);

    const std::vector<kit::ConnectionProfile> before = model.connections();
    model.showConfiguration(false);
    Task<> previewing = previewForReview(model, file);
    co_await previewing;
    requireRouteKept(model, before, proxy);
    const SessionImportPreview preview = *model.importPreview();
    requireCredentialsWithheld(preview);
    if (proxy.method == ProxyMethod::sshJump) {
        Task<> captured = captureJumpReview(model, directory, sleep);
        co_await captured;
    }

    model.importSessions(preview.archive, kit::SessionImportPolicy::keepBoth, nullptr);
    model.setSelection(savedImport(model, preview.archive.profiles().front().name).id);
    model.loadSelected();
    requireLaunchRefused(model);
    model.updateDraft([&](kit::ConnectionProfile &draft) {
        draft.privateKeyPath = fixture.privateKeyPath;
        runMarkerCommand(draft);
    });
    printLine(
        "PASS Windows import retained " + std::string(kit::rawValue(proxy.method)) +
        " without proxy credential values. The Windows destination key reference required a Linux QKF.");
    co_return model.draft();
}

} // namespace app::verification
