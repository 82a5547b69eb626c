/*
 * AppModel's state (app_model.h): start-up in its fixed order, the Default Settings profile,
 * the published setters and the two preference setters, which write the user defaults
 * (user_preferences.h) outside verification runs.
 */
#include "app/model/app_model.h"

#include "app/model/helper_programs.h"
#include "app/model/user_preferences.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/profile_error.h"
#include "kit/serial_devices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

namespace app {

namespace {

constexpr std::int64_t freshProfileBaud = 9600;

// The draft before anything is loaded, and Default Settings while none is saved.
kit::ConnectionProfile freshProfile()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "",
                                  freshProfileBaud);
}

AppModelServices withDefaults(AppModelServices services)
{
    if (!services.discoverSerialDevices)
        services.discoverSerialDevices = &kit::SerialDeviceDiscovery::scan;
    if (!services.revealInFileManager) {
        services.revealInFileManager = [](const std::filesystem::path &folder) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
        };
    }
    if (!services.helperDirectory)
        services.helperDirectory = &installedHelperDirectory;
    if (!services.presentTerminalWindow) {
        services.presentTerminalWindow = [](TerminalWindowController &controller) {
            controller.window()->show();
            controller.window()->raise();
            controller.window()->activateWindow();
        };
    }
    if (!services.terminateApplication)
        services.terminateApplication = [] { QCoreApplication::quit(); };
    return services;
}

constexpr char unreadableStorePrefix[] =
    "Unable to read saved connections. Your file has been preserved. ";

} // namespace

AppModel::AppModel(AppModelServices services, QObject *parent)
    : TerminalWindowHost(parent),
      draft_(freshProfile()),
      fontSize_(preferences::startingFontSize(preferences::storedValue(preferences::fontSizeKey))),
      optionAsMeta_(preferences::startingOptionAsMeta(
          preferences::storedValue(preferences::optionAsMetaKey))),
      locations_(StorageLocations::fromEnvironment()),
      store_(locations_.connectionsFile),
      services_(withDefaults(std::move(services)))
{
    if (isTest()) {
        // A verification run starts from the standard preferences and never stores them.
        setFontSize(preferences::standardFontSize);
        setOptionAsMeta(true);
    }
    loadSavedSessions();
}

AppModel::~AppModel() = default;

void AppModel::loadSavedSessions()
{
    if (locations_.problem) {
        publish(storageError_,
                std::optional<std::string>(unreadableStorePrefix + *locations_.problem),
                &AppModel::storageErrorChanged);
        return;
    }
    try {
        auto loaded = store_.load();
        publish(connections_, std::move(loaded), &AppModel::connectionsChanged);
        setDraft(defaultSettings());
    } catch (const std::exception &error) {
        publish(storageError_,
                std::optional<std::string>(unreadableStorePrefix + errorDescription(error)),
                &AppModel::storageErrorChanged);
    }
}

std::string AppModel::errorDescription(const std::exception &error)
{
    if (const auto *profileError = dynamic_cast<const kit::ProfileError *>(&error))
        return profileError->errorDescription();
    return error.what();
}

kit::ConnectionProfile AppModel::defaultSettings() const
{
    auto saved = std::ranges::find(connections_, defaultSettingsID, &kit::ConnectionProfile::id);
    kit::ConnectionProfile profile = saved != connections_.end() ? *saved : freshProfile();
    profile.id = kit::Uuid::random();
    profile.name.clear();
    return profile;
}

void AppModel::setSelection(std::optional<kit::Uuid> selection)
{
    publish(selection_, std::move(selection), &AppModel::selectionChanged);
}

void AppModel::setSession(TerminalSession *session)
{
    publish(session_, QPointer<TerminalSession>(session), &AppModel::sessionChanged);
}

void AppModel::setDraft(kit::ConnectionProfile draft)
{
    publish(draft_, std::move(draft), &AppModel::draftChanged);
}

void AppModel::updateDraft(const std::function<void(kit::ConnectionProfile &)> &change)
{
    kit::ConnectionProfile changed = draft_;
    change(changed);
    setDraft(std::move(changed));
}

void AppModel::setSavedName(std::string name)
{
    publish(savedName_, std::move(name), &AppModel::savedNameChanged);
}

void AppModel::setCategory(std::string category)
{
    publish(category_, std::move(category), &AppModel::categoryChanged);
}

void AppModel::requestConfigurationFocus()
{
    publish(configurationFocusRequest_, configurationFocusRequest_ + 1,
            &AppModel::configurationFocusRequestChanged);
}

void AppModel::setConnectionError(std::optional<std::string> error)
{
    publish(connectionError_, std::move(error), &AppModel::connectionErrorChanged);
}

void AppModel::setHostKeyImportNotice(std::optional<std::string> notice)
{
    publish(hostKeyImportNotice_, std::move(notice), &AppModel::hostKeyImportNoticeChanged);
}

void AppModel::setHostKeyImportApproved(bool approved)
{
    publish(hostKeyImportApproved_, approved, &AppModel::hostKeyImportApprovedChanged);
}

void AppModel::setHostKeyImportLegacyDSAApproved(bool approved)
{
    publish(hostKeyImportLegacyDSAApproved_, approved,
            &AppModel::hostKeyImportLegacyDSAApprovedChanged);
}

void AppModel::setHostKeyImportError(std::optional<std::string> error)
{
    publish(hostKeyImportError_, std::move(error), &AppModel::hostKeyImportErrorChanged);
}

void AppModel::setFontSize(double size)
{
    publish(fontSize_, size, &AppModel::fontSizeChanged);
    if (!isTest())
        preferences::store(preferences::fontSizeKey, fontSize_);
}

void AppModel::setLiveDimensions(std::optional<kit::TerminalDimensions> dimensions)
{
    publish(liveDimensions_, std::move(dimensions), &AppModel::liveDimensionsChanged);
}

void AppModel::setOptionAsMeta(bool on)
{
    publish(optionAsMeta_, on, &AppModel::optionAsMetaChanged);
    if (!isTest())
        preferences::store(preferences::optionAsMetaKey, optionAsMeta_);
}

} // namespace app
