/*
 * The Copy page: clipboard sections, then word classes.
 */
#include "app/settings/copy_settings.h"

#include "app/settings/choice_picker.h"
#include "app/settings/option_text_field.h"
#include "app/settings/word_class_editor.h"

namespace app {

namespace {

using Options = kit::TerminalOptions;

template <typename Mode>
void addClipboardSection(SettingsPage *into, const QString &title, const QString &modeLabel,
                         const Binding<Mode> &mode, const QString &nameLabel,
                         const Binding<std::string> &name)
{
    QFormLayout *section = into->addGroup(title);
    addLabelledRow(section, modeLabel, new EnumPicker<Mode>(mode));
    addLabelledRow(section, nameLabel, new OptionTextField(name));
}

} // namespace

CopySettings::CopySettings(const Binding<Options> &options, QWidget *parent) : SettingsPage(parent)
{
    reportAs("copy-settings");

    // The three sections share one frame, the page's "copy-format" probe.
    auto *clipboards = new SettingsPage;
    addClipboardSection(clipboards, QStringLiteral("Mouse paste"), QStringLiteral("Paste target"),
                        options.field(&Options::mousePasteTarget), QStringLiteral("Mouse name (app only)"),
                        options.field(&Options::mousePasteName));
    addClipboardSection(clipboards, QStringLiteral("Control+Shift C/V"), QStringLiteral("C/V mode"),
                        options.field(&Options::controlShiftClipboardMode),
                        QStringLiteral("C/V name (app only)"),
                        options.field(&Options::controlShiftClipboardName));
    addClipboardSection(clipboards, QStringLiteral("Control/Shift+Insert"), QStringLiteral("Insert mode"),
                        options.field(&Options::insertClipboardMode),
                        QStringLiteral("Insert name (app only)"),
                        options.field(&Options::insertClipboardName));
    addProbedRow("copy-format", clipboards);

    QFormLayout *words = addProbedGroup("word-classes", QStringLiteral("Character classes"));
    words->addRow(new WordClassEditor(options));
}

} // namespace app
