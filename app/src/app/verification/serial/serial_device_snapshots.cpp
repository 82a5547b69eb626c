/*
 * The "serial-devices" snapshot suite: a second model whose device discovery reads a list the
 * scenario changes, shown in a configuration window of its own, so the Session page's automatic
 * scans can be watched as adapters come and go: none for an SSH draft, none after leaving the
 * page, choices that keep the selected path and speed, Save and Load, a manual refresh. The paths
 * are only data: no device is scanned or opened.
 */
#include "app/application/app_model.h"
#include "app/config/content_view.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"
#include "kit/records/connection_profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Devices = std::vector<std::string>;

// Two scan periods of the Session page.
constexpr BoundedWait deviceWait{40, 50ms};

constexpr char firstAdapter[] = "/dev/cu.usbserial-2";
constexpr char secondAdapter[] = "/dev/cu.usbmodem-10";
constexpr std::int64_t chosenSpeed = 115200;

// Prints "PASS <text>" when the check holds; otherwise its failure.
void requireSerialCheck(bool holds, const std::string &text)
{
    require(holds, text);
    printLine("PASS " + text);
}

Task<> waitForSerialDevices(Devices expected, const AppModel &model)
{
    Task<bool> waiting =
        waitBounded(deviceWait, [&model, expected] { return model.serialDevices() == expected; });
    co_await waiting;
}

// The configuration window's content for `model` alone in a window of the same size and title,
// which becomes that model's configuration window once it shows.
std::unique_ptr<QWidget> discoveryWindow(AppModel &model)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("Kestrune Configuration"));
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new ContentView(model, window.get()));
    return window;
}

void showCentred(QWidget &window)
{
    window.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    makeKeyAndFront(window);
}

// From the SSH draft's silence to the manual refresh, on the test model; `devices` is what its
// discovery reports.
Task<> discoveryChecks(AppModel &model, Devices &devices)
{
    requireSerialCheck(model.serialDevices().empty(), "SSH leaves serial discovery inactive");

    model.updateDraft(
        [](kit::ConnectionProfile &draft) { draft.selectProtocol(kit::ConnectionKind::serial); });
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.baud = chosenSpeed; });
    Task<> entered = waitForSerialDevices({firstAdapter}, model);
    co_await entered;
    requireSerialCheck(model.serialDevices() == Devices{firstAdapter} && model.draft().host.empty(),
                       "entering Serial scans without automatically choosing a device");

    model.chooseSerialDevice(firstAdapter);
    devices = {firstAdapter, secondAdapter};
    Task<> plugged = waitForSerialDevices(devices, model);
    co_await plugged;
    requireSerialCheck(model.serialDevices() == devices && model.draft().host == firstAdapter,
                       "plugging in an adapter updates choices automatically");

    devices = {secondAdapter};
    Task<> unplugged = waitForSerialDevices(devices, model);
    co_await unplugged;
    requireSerialCheck(
        model.serialDevices() == devices && model.draft().host == firstAdapter &&
            model.draft().baud == chosenSpeed,
        "unplugging an adapter updates choices automatically and preserves the selected path and speed");

    model.chooseSerialDevice(secondAdapter);
    model.chooseSerialDevice(firstAdapter);
    requireSerialCheck(model.draft().host == secondAdapter,
                       "a stale choice cannot replace the selected device");

    model.setSavedName("Detected adapter");
    model.saveDraft();
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.host = "/dev/cu.manual"; });
    devices = {};
    Task<> emptied = waitForSerialDevices(devices, model);
    co_await emptied;
    requireSerialCheck(model.serialDevices().empty() && model.draft().host == "/dev/cu.manual",
                       "automatic refresh with no adapters preserves a manually entered path");

    model.loadSelected();
    const AppModel fresh;
    requireSerialCheck(model.draft().host == secondAdapter && model.draft().baud == chosenSpeed &&
                           std::ranges::find(fresh.connections(), model.draft()) != fresh.connections().end(),
                       "Save and Load retain the chosen serial device and speed");

    model.setCategory("Session/Logging");
    co_await sleepFor(150ms);
    devices = {secondAdapter};
    co_await sleepFor(1250ms);
    requireSerialCheck(model.serialDevices().empty(), "leaving the Session page stops automatic scans");

    model.setCategory("Session");
    Task<> returned = waitForSerialDevices({secondAdapter}, model);
    co_await returned;
    requireSerialCheck(model.serialDevices() == Devices{secondAdapter},
                       "returning to Session restarts automatic scans");

    devices = {secondAdapter, firstAdapter};
    model.refreshSerialDevices();
    requireSerialCheck(model.serialDevices() == devices, "manual refresh scans immediately");
}

Task<> serialDeviceRun(AppModel &application, std::string directory)
{
    require(application.isTest(), "isolated store required");
    // The model's discovery reads the list the checks change.
    auto devices = std::make_shared<Devices>(Devices{firstAdapter});
    AppModelServices services;
    services.discoverSerialDevices = [devices] { return *devices; };
    auto model = std::make_unique<AppModel>(std::move(services));
    const std::unique_ptr<QWidget> window = discoveryWindow(*model);
    if (QWidget *configuration = application.configurationWindow())
        orderOut(*configuration);
    showCentred(*window);
    co_await sleepFor(250ms);

    Task<> checks = discoveryChecks(*model, *devices);
    co_await checks;

    kit::posix::createFolders(directory);
    Task<> captured = captureAppearancePair(window.get(), directory, "serial-devices");
    co_await captured;
}

} // namespace

Task<> serialDeviceSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = serialDeviceRun(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
