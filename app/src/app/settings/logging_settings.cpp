/*
 * The logging page's two groups, each a layout probe.
 */
#include "app/settings/logging_settings.h"

#include "app/settings/choice_picker.h"
#include "app/settings/option_check_box.h"
#include "app/settings/option_text_field.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace app {

LoggingSettings::LoggingSettings(const Binding<kit::LoggingOptions> &options,
                                 std::function<void()> chooseFile, QWidget *parent)
    : SettingsPage(parent)
{
    using Options = kit::LoggingOptions;
    reportAs("logging", "lead");

    QFormLayout *mode = addProbedGroup("log-mode", QStringLiteral("Session logging"));
    addLabelledRow(mode, QStringLiteral("Log"),
                   new EnumPicker<kit::SessionLogMode>(options.field(&Options::mode)));

    QFormLayout *file = addProbedGroup("log-file", QStringLiteral("Log file"));
    auto *path = new OptionTextField(options.field(&Options::path));
    path->setAccessibleName(QStringLiteral("Log file name"));
    auto *browse = new QPushButton(QStringLiteral("Browse…"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [chooseFile = std::move(chooseFile)] { chooseFile(); });
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(path, 1);
    pathRow->addWidget(browse);
    file->addRow(QStringLiteral("Log file name"), pathRow);
    addLabelledRow(file, QStringLiteral("When the log file exists"),
                   new EnumPicker<kit::ExistingLogFile>(options.field(&Options::existingFile)));
    file->addRow(new OptionCheckBox(QStringLiteral("Flush the log file frequently"),
                                    options.field(&Options::flushFrequently)));
    file->addRow(new OptionCheckBox(QStringLiteral("Include a header line in the log file"),
                                    options.field(&Options::includeHeader)));
}

} // namespace app
