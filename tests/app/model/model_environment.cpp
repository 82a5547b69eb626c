/*
 * ModelEnvironment (model_environment.h).
 */
#include "model_environment.h"

#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "kit/records/profile_store.h"

#include <QSettings>

#include <cstdlib>

namespace app_test {

namespace {

std::optional<std::string> variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char *name, const std::optional<std::string> &value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

} // namespace

ModelEnvironment::ModelEnvironment(Store store)
    : store_(store), savedAppStore_(variable("APP_STORE")), savedDataHome_(variable("XDG_DATA_HOME"))
{
    ensureApplication();
    std::filesystem::create_directories(root() / "config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((root() / "config").string()));
    ::setenv("XDG_DATA_HOME", (root() / "data").c_str(), 1);
    if (store == Store::appStore)
        setAppStore((root() / "run" / "connections.json").string());
    else
        ::unsetenv("APP_STORE");
}

ModelEnvironment::~ModelEnvironment()
{
    restore("APP_STORE", savedAppStore_);
    restore("XDG_DATA_HOME", savedDataHome_);
}

std::filesystem::path ModelEnvironment::connectionsFile() const
{
    if (store_ == Store::appStore)
        return root() / "run" / "connections.json";
    return root() / "data" / "kestrune" / "connections.json";
}

std::filesystem::path ModelEnvironment::defaultsFile() const
{
    return root() / "config" / "kestrune" / "kestrune.conf";
}

void ModelEnvironment::writeDefaults(const std::string &lines) const
{
    std::filesystem::create_directories(defaultsFile().parent_path());
    kit_test::writeFile(defaultsFile(), "[General]\n" + lines + "\n");
}

void ModelEnvironment::setAppStore(const std::string &value) const
{
    ::setenv("APP_STORE", value.c_str(), 1);
}

std::unique_ptr<app::AppModel> ModelEnvironment::makeModel(app::AppModelServices services) const
{
    return std::make_unique<app::AppModel>(std::move(services));
}

void writeSessions(const std::filesystem::path &file, const std::vector<kit::ConnectionProfile> &profiles)
{
    kit::ProfileStore(file).save(profiles);
}

kit::ConnectionProfile sshProfile(const std::string &name, const std::string &host)
{
    return kit::ConnectionProfile(name, kit::ConnectionKind::ssh, host, std::nullopt, "me", "", 9600);
}

app::TerminalSession &showRunningSession(app::AppModel &model)
{
    auto session = std::make_unique<app::TerminalSession>(kit::TerminalOptions());
    session->launch(launchRequest("/bin/sleep", {"60"}));
    app::TerminalSession &shown = *session;
    model.replace(std::move(session), true);
    return shown;
}

} // namespace app_test
