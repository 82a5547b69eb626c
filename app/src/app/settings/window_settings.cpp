/*
 * The "Window" page (window_settings.h): the size summary with its editor, the resize policy
 * and the scrollback rows.
 */
#include "app/settings/window_settings.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/settings/choice_picker.h"
#include "app/settings/opening_size_editor.h"
#include "app/settings/option_number.h"
#include "app/settings/terminal_option_rows.h"

#include <QPushButton>

namespace app {

namespace {

using Options = kit::TerminalOptions;
using kit::TerminalFlag;
using kit::TerminalValue;

QString sizeText(const WindowSettings::Size &size)
{
    if (!size)
        return QStringLiteral("Automatic");
    return QStringLiteral("%1 columns × %2 rows")
        .arg(formatWholeNumber(size->columns()), formatWholeNumber(size->rows()));
}

} // namespace

WindowSettings::WindowSettings(const Binding<Options> &options, Binding<Size> openingSize, bool reconfiguring,
                               QWidget *parent)
    : SettingsPage(parent), size_(std::move(openingSize)), reconfiguring_(reconfiguring)
{
    reportAs("window-settings");
    QFormLayout *size = addProbedGroup("initial-size", QStringLiteral("Window size"));
    sizeSummary_ = new QLabel;
    sizeSummary_->setAccessibleName(QStringLiteral("Terminal size"));
    auto *change = new QPushButton(QStringLiteral("Change Size…"));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &WindowSettings::editSize);
    size->addRow(reconfiguring_ ? QStringLiteral("Running terminal") : QStringLiteral("Opening size"),
                 sizeSummary_);
    size->addRow(change);
    if (reconfiguring_) {
        auto *live = new QLabel(QStringLiteral("Choose Apply to resize this running terminal."));
        live->setWordWrap(true);
        size->addRow(live);
    }
    addLabelledRow(
        size, QStringLiteral("When the window is resized"),
        new ChoicePicker<kit::TerminalResizePolicy>(
            {{kit::TerminalResizePolicy::resizeGrid, QStringLiteral("Change the number of rows and columns")},
             {kit::TerminalResizePolicy::forbid, QStringLiteral("Forbid resizing")},
             {kit::TerminalResizePolicy::scaleFont, QStringLiteral("Change the font size")},
             {kit::TerminalResizePolicy::scaleFontOnZoom,
              QStringLiteral("Change the font size only when maximised")}},
            options.field(&Options::resizePolicy)));
    showSize();
    connect(this, &SettingsPage::refreshed, this, &WindowSettings::showSize);

    QFormLayout *scrollback = addProbedGroup("scrollback", QStringLiteral("Scrollback"));
    addValueNumber(scrollback, TerminalValue::savelines, options);
    addFlags(scrollback, {TerminalFlag::scrollbar}, options);
    addCheckBox(scrollback, QStringLiteral("Scrollbar on the left"), &Options::scrollbarOnLeft, options);
    addLabelledRow(scrollback, QStringLiteral("Scrollbar in full screen"),
                   new TriStatePicker(options.field(&Options::fullScreenScrollbar)));
    addFlags(scrollback,
             {TerminalFlag::scroll_on_key, TerminalFlag::scroll_on_disp, TerminalFlag::erase_to_scrollback},
             options);
    // The scrollback group is also an area of its own.
    gridArea(groupOf(scrollback), "scrollback-settings");
    gridProbe(groupOf(scrollback), "settings", "scrollback-settings");
}

void WindowSettings::editSize()
{
    auto *editor = new OpeningSizeEditor(size_, reconfiguring_, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, &WindowSettings::showSize);
    editor->open();
}

void WindowSettings::showSize()
{
    if (sizeSummary_)
        sizeSummary_->setText(sizeText(size_.get()));
}

} // namespace app
