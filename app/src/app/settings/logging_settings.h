/*
 * LoggingSettings: the "Session/Logging" page over the logging record: what is logged, the log
 * file's path (any text; the profile's validation judges it) with "Browse…" calling the
 * model's log-file chooser, what to do with an existing file, and the flush and header switches.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/logging_options.h"

#include <functional>

namespace app {

class LoggingSettings : public SettingsPage {
    Q_OBJECT

public:
    LoggingSettings(const Binding<kit::LoggingOptions> &options, std::function<void()> chooseFile,
                    QWidget *parent = nullptr);
};

} // namespace app
