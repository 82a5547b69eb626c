/*
 * The appearance panel's rows with their help texts (shown as tool tips) and probes.
 */
#include "app/config/panels/appearance_panel.h"

#include "app/layout/grid_probe_tracker.h"

namespace app {

AppearancePanel::AppearancePanel(const PanelContext &context, QWidget *parent)
    : SettingsPage(parent), cursor_(new CursorSettings(context.terminalOptions)),
      padding_(new OptionNumber(QStringLiteral("Text padding (pt)"),
                                context.terminalOptions.field(&kit::TerminalOptions::textPadding))),
      sunkenEdge_(new OptionCheckBox(
          QStringLiteral("Sunken-edge border"),
          context.terminalOptions.field(&kit::TerminalOptions::sunkenEdge))),
      hidePointer_(new OptionCheckBox(
          QStringLiteral("Hide mouse pointer when typing"),
          context.terminalOptions.field(&kit::TerminalOptions::hideMousePointerWhileTyping)))
{
    padding_->setToolTip(
        QStringLiteral("Set the gap around the terminal text in points. Enter 0 to 32."));
    sunkenEdge_->setToolTip(
        QStringLiteral("Draw a recessed edge around the terminal text and scrollbar."));
    hidePointer_->setToolTip(QStringLiteral(
        "Hide the pointer while typing in this terminal. Move the mouse to show it again."));

    QVBoxLayout *layout = column();
    layout->setSpacing(16);
    // The font row belongs to the terminal window's font settings, which this build lacks.
    const std::pair<QWidget *, const char *> rows[] = {
        {cursor_, "cursor"},
        {padding_, "text-padding"},
        {sunkenEdge_, "sunken-edge"},
        {hidePointer_, "mouse-pointer"},
    };
    for (const auto &[row, probe] : rows)
        layout->addWidget(gridProbe(row, probe, "appearance", "lead"));
    followDraft(context.configuration);
}

} // namespace app
