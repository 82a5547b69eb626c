/*
 * Activation of the self-verification mode and its run task: the environment snapshot, the
 * appearance override, the once-only start, the gate, line buffering, then the task's delay,
 * its two bounded waits and the one suite (snapshot_suites.h or selftest_suites.h).
 */
#include "app/verification/core/run_if_requested.h"

#include "app/application/app_model.h"
#include "app/model/storage_locations.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/agent_preview_gate.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_suites.h"
#include "app/verification/core/snapshot_suites.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait activeWait{300, 100ms};
constexpr BoundedWait readyFileWait{1800, 100ms};

bool started = false;

std::optional<std::string> lookup(const Environment &environment, const char *name)
{
    const auto found = environment.find(name);
    if (found == environment.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> launchArguments()
{
    std::vector<std::string> arguments;
    for (const QString &argument : QCoreApplication::arguments())
        arguments.push_back(argument.toStdString());
    return arguments;
}

bool isActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

Task<> runTask(Activation activation, AppModel &model)
{
    co_await sleepFor(1s);
    if (activation.waitForActive) {
        printLine("VERIFY waiting for the test app to become active");
        if (!co_await waitBounded(activeWait, isActive)) {
            printLine("VERIFY failed: activate the test app window before running native input "
                      "checks");
            endRun(1);
        }
    }
    if (activation.readyFile) {
        printLine("VERIFY waiting for UI setup to finish");
        const std::filesystem::path path = *activation.readyFile;
        const auto exists = [path] {
            std::error_code ignored;
            return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
        };
        if (!co_await waitBounded(readyFileWait, exists)) {
            printLine("VERIFY failed: UI setup did not finish");
            endRun(1);
        }
    }
    if (activation.snapshotDirectory)
        co_await snapshots(model, *activation.snapshotDirectory);
    else
        co_await runSelftestSuite(model, activation.selftestSuite);
    // A suite that returns leaves the application open, as it left it.
}

} // namespace

Environment processEnvironment()
{
    Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        environment.emplace(name.toStdString(), system.value(name).toStdString());
    return environment;
}

Activation decideActivation(const Environment &environment, const std::vector<std::string> &arguments)
{
    Activation activation;
    // The store's reading of APP_STORE: present or not, and the sessions file it names.
    const StorageLocations store = StorageLocations::from(lookup(environment, "APP_STORE"), {});
    if (const auto appearance = lookup(environment, "APP_APPEARANCE"); store.isTest && appearance)
        activation.appearance = appearanceNamed(*appearance);

    activation.snapshotDirectory = lookup(environment, "APP_SNAPSHOT");
    const bool selftest = std::find(arguments.begin(), arguments.end(), "--selftest") != arguments.end();
    activation.requested = activation.snapshotDirectory.has_value() || selftest;
    if (!activation.requested)
        return activation;

    activation.refused = !store.isTest || !isPrivatePath(store.connectionsFile.native());
    activation.dataFolder = store.dataFolder();
    activation.selftestSuite = lookup(environment, "APP_SELFTEST_SUITE");
    activation.waitForActive = lookup(environment, "APP_VERIFY_WAIT_FOR_ACTIVE") == "1";
    const auto ready = lookup(environment, "APP_VERIFY_READY_FILE");
    if (ready && isPrivatePath(*ready))
        activation.readyFile = *ready;
    return activation;
}

bool isRefused(const Activation &activation)
{
    return activation.refused || !isPrivateDataFolder(activation.dataFolder);
}

bool verificationRequested() { return decideActivation(processEnvironment(), launchArguments()).requested; }

void runIfRequested(AppModel &model)
{
    const Activation activation = decideActivation(processEnvironment(), launchArguments());
    if (activation.appearance)
        setApplicationAppearance(*activation.appearance);
    if (started || !activation.requested)
        return;
    started = true;
    if (isRefused(activation)) {
        printErrorLine(refusalLine);
        endRun(1);
    }
    useLineBuffering();
    model.managedAgent().previewAllowed = agentPreviewAllowed;
    // The task runs on by itself; nothing keeps it.
    runTask(activation, model);
}

} // namespace app::verification
