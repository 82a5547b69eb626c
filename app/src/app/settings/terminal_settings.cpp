/*
 * The groups of the terminal and window categories, laid out from tables of the model's flags
 * and values, and the size summary with its editor.
 */
#include "app/settings/terminal_settings.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/settings/choice_picker.h"
#include "app/settings/opening_size_editor.h"
#include "app/settings/option_check_box.h"
#include "app/settings/option_number.h"
#include "app/settings/option_text_field.h"
#include "app/settings/value_picker.h"

#include <QPushButton>

#include <initializer_list>

namespace app {

namespace {

using Options = kit::TerminalOptions;
using kit::TerminalFlag;
using kit::TerminalValue;

void addFlags(QFormLayout *group, std::initializer_list<TerminalFlag> flags,
              const Binding<Options> &options)
{
    for (TerminalFlag flag : flags)
        group->addRow(new FlagCheckBox(flag, options));
}

void addValuePicker(QFormLayout *group, TerminalValue value,
                    std::vector<Choice<std::int64_t>> choices, const Binding<Options> &options)
{
    group->addRow(ValuePicker::labelOf(value), new ValuePicker(value, std::move(choices), options));
}

void addValueNumber(QFormLayout *group, TerminalValue value, const Binding<Options> &options)
{
    group->addRow(new OptionNumber(
        ValuePicker::labelOf(value),
        options.lens<std::int64_t>([value](const Options &o) { return o.value(value); },
                                   [value](Options &o, std::int64_t v) { o.setValue(value, v); })));
}

void addCheckBox(QFormLayout *group, const QString &text, bool Options::*member,
                 const Binding<Options> &options)
{
    group->addRow(new OptionCheckBox(text, options.field(member)));
}

QString sizeText(const TerminalSettings::Size &size)
{
    if (!size)
        return QStringLiteral("Automatic");
    return QStringLiteral("%1 columns × %2 rows")
        .arg(formatWholeNumber(size->columns()), formatWholeNumber(size->rows()));
}

QWidget *groupOf(QFormLayout *rows) { return rows->parentWidget(); }

} // namespace

TerminalSettings::TerminalSettings(const Binding<Options> &options, const std::string &category,
                                   Binding<Size> size, bool reconfiguring, QWidget *parent)
    : SettingsPage(parent), size_(std::move(size)), reconfiguring_(reconfiguring)
{
    if (category == "Terminal")
        addTerminalGroups(options);
    else if (category == "Terminal/Bell")
        addBellGroups(options);
    else if (category == "Terminal/Features")
        addFeatureGroup(options);
    else if (category == "Window")
        addWindowGroups(options);
    else if (category == "Window/Behaviour")
        addBehaviourGroup(options);
}

void TerminalSettings::addTerminalGroups(const Binding<Options> &options)
{
    QFormLayout *terminal = addGroup(QStringLiteral("Terminal options"));
    addFlags(terminal, {TerminalFlag::wrap_mode, TerminalFlag::dec_om, TerminalFlag::lfhascr,
                        TerminalFlag::crhaslf, TerminalFlag::bce, TerminalFlag::blinktext},
             options);
    addLabelledRow(terminal, QStringLiteral("Answerback to ^E"),
                   new OptionTextField(options.field(&Options::answerback)));

    // The session's line discipline is fixed once it runs.
    QFormLayout *modes = addGroup(QStringLiteral("Line discipline"));
    const std::vector<Choice<std::int64_t>> localModes{
        {2, QStringLiteral("Auto")}, {0, QStringLiteral("Force on")}, {1, QStringLiteral("Force off")}};
    for (TerminalValue mode : {TerminalValue::localecho, TerminalValue::localedit})
        addValuePicker(modes, mode, localModes, options);
    auto *help = new QLabel(QStringLiteral(
        "Applies when opening a session. Auto preserves backend behavior. Remote echo is "
        "independent; local programs may change their terminal modes."));
    help->setWordWrap(true);
    modes->addRow(help);
    groupOf(modes)->setEnabled(!reconfiguring_);
}

void TerminalSettings::addBellGroups(const Binding<Options> &options)
{
    QFormLayout *style = addGroup(QStringLiteral("Bell style"));
    addValuePicker(style, TerminalValue::beep,
                   {{0, QStringLiteral("None (bell disabled)")},
                    {1, QStringLiteral("System beep")},
                    {2, QStringLiteral("Visual bell (flash window)")}},
                   options);
    QFormLayout *attention = addGroup(QStringLiteral("Attention"));
    addCheckBox(attention, QStringLiteral("Flash the taskbar entry on a bell"),
                &Options::dockBounceOnBell, options);
    QFormLayout *overload = addGroup(QStringLiteral("Bell overload"));
    addFlags(overload, {TerminalFlag::bellovl}, options);
    for (TerminalValue value :
         {TerminalValue::bellovl_n, TerminalValue::bellovl_t, TerminalValue::bellovl_s})
        addValueNumber(overload, value, options);

    gridArea(this, "bell-settings");
    gridProbe(groupOf(style), "style", "bell-settings");
    gridProbe(groupOf(attention), "attention", "bell-settings");
    gridProbe(groupOf(overload), "overload", "bell-settings");
}

void TerminalSettings::addFeatureGroup(const Binding<Options> &options)
{
    QFormLayout *features = addGroup(QStringLiteral("Terminal features"));
    addFlags(features,
             {TerminalFlag::no_applic_k, TerminalFlag::no_applic_c, TerminalFlag::no_mouse_rep,
              TerminalFlag::no_alt_screen, TerminalFlag::no_remote_wintitle,
              TerminalFlag::no_remote_resize, TerminalFlag::no_remote_clearscroll,
              TerminalFlag::no_dbackspace, TerminalFlag::no_remote_charset,
              TerminalFlag::no_arabicshaping, TerminalFlag::no_bidi,
              TerminalFlag::no_bracketed_paste},
             options);
    addValuePicker(features, TerminalValue::remote_qtitle_action,
                   {{0, QStringLiteral("No response")},
                    {1, QStringLiteral("Empty title (default)")},
                    {2, QStringLiteral("Terminal title")}},
                   options);
}

void TerminalSettings::addWindowGroups(const Binding<Options> &options)
{
    QFormLayout *size = addGroup(QStringLiteral("Window size"));
    sizeSummary_ = new QLabel;
    sizeSummary_->setAccessibleName(QStringLiteral("Terminal size"));
    auto *change = new QPushButton(QStringLiteral("Change Size…"));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &TerminalSettings::editSize);
    size->addRow(reconfiguring_ ? QStringLiteral("Running terminal")
                                : QStringLiteral("Opening size"),
                 sizeSummary_);
    size->addRow(change);
    if (reconfiguring_) {
        auto *live = new QLabel(QStringLiteral("Choose Apply to resize this running terminal."));
        live->setWordWrap(true);
        size->addRow(live);
    }
    addLabelledRow(size, QStringLiteral("When the window is resized"),
                   new ChoicePicker<kit::TerminalResizePolicy>(
                       {{kit::TerminalResizePolicy::resizeGrid,
                         QStringLiteral("Change the number of rows and columns")},
                        {kit::TerminalResizePolicy::forbid, QStringLiteral("Forbid resizing")},
                        {kit::TerminalResizePolicy::scaleFont, QStringLiteral("Change the font size")},
                        {kit::TerminalResizePolicy::scaleFontOnZoom,
                         QStringLiteral("Change the font size only when maximised")}},
                       options.field(&Options::resizePolicy)));
    showSize();
    connect(this, &SettingsPage::refreshed, this, &TerminalSettings::showSize);

    QFormLayout *scrollback = addGroup(QStringLiteral("Scrollback"));
    addValueNumber(scrollback, TerminalValue::savelines, options);
    addFlags(scrollback, {TerminalFlag::scrollbar}, options);
    addCheckBox(scrollback, QStringLiteral("Scrollbar on the left"), &Options::scrollbarOnLeft,
                options);
    addLabelledRow(scrollback, QStringLiteral("Scrollbar in full screen"),
                   new TriStatePicker(options.field(&Options::fullScreenScrollbar)));
    addFlags(scrollback,
             {TerminalFlag::scroll_on_key, TerminalFlag::scroll_on_disp,
              TerminalFlag::erase_to_scrollback},
             options);

    gridArea(this, "window-settings");
    gridProbe(groupOf(size), "initial-size", "window-settings");
    gridProbe(groupOf(scrollback), "scrollback", "window-settings");
    gridArea(groupOf(scrollback), "scrollback-settings");
    gridProbe(groupOf(scrollback), "settings", "scrollback-settings");
}

void TerminalSettings::addBehaviourGroup(const Binding<Options> &options)
{
    QFormLayout *behaviour = addGroup(QStringLiteral("Window behaviour"));
    addLabelledRow(behaviour, QStringLiteral("Window title"),
                   new OptionTextField(options.field(&Options::windowTitle)));
    addCheckBox(behaviour, QStringLiteral("Warn before closing a running session"),
                &Options::warnOnClose, options);
    addCheckBox(behaviour, QStringLiteral("Keep window on top"), &Options::keepWindowOnTop,
                options);
    addCheckBox(behaviour, QStringLiteral("Full screen on Alt-Return"),
                &Options::fullScreenOnOptionReturn, options);
    gridArea(groupOf(behaviour), "window-behaviour");
    gridProbe(groupOf(behaviour), "settings", "window-behaviour");
}

void TerminalSettings::editSize()
{
    auto *editor = new OpeningSizeEditor(size_, reconfiguring_, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, &TerminalSettings::showSize);
    editor->open();
}

void TerminalSettings::showSize()
{
    if (sizeSummary_)
        sizeSummary_->setText(sizeText(size_.get()));
}

} // namespace app
