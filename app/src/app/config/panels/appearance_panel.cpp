/*
 * The appearance panel's rows, each a layout probe, with their help texts (shown as tool tips).
 */
#include "app/config/panels/appearance_panel.h"

#include "app/canvas/terminal_fonts.h"
#include "app/model/configuration_state.h"

namespace app {

AppearancePanel::AppearancePanel(const PanelContext &context, QWidget *parent)
    : SettingsPage(parent), cursor_(new CursorSettings(context.terminalOptions)),
      font_(new FontSettings(context.terminalOptions, context.configuration
                                                          ? context.configuration->fontSize()
                                                          : TerminalFonts::fallbackSize)),
      padding_(new OptionNumber(QStringLiteral("Text padding (pt)"),
                                context.terminalOptions.field(&kit::TerminalOptions::textPadding))),
      sunkenEdge_(new OptionCheckBox(QStringLiteral("Sunken-edge border"),
                                     context.terminalOptions.field(&kit::TerminalOptions::sunkenEdge))),
      hidePointer_(new OptionCheckBox(
          QStringLiteral("Hide mouse pointer when typing"),
          context.terminalOptions.field(&kit::TerminalOptions::hideMousePointerWhileTyping)))
{
    padding_->setToolTip(QStringLiteral("Set the gap around the terminal text in points. Enter 0 to 32."));
    sunkenEdge_->setToolTip(QStringLiteral("Draw a recessed edge around the terminal text and scrollbar."));
    hidePointer_->setToolTip(
        QStringLiteral("Hide the pointer while typing in this terminal. Move the mouse to show it again."));

    column()->setSpacing(16);
    reportInto("appearance", "lead");
    addProbedRow("cursor", cursor_);
    addProbedRow("font", font_);
    addProbedRow("text-padding", padding_);
    addProbedRow("sunken-edge", sunkenEdge_);
    addProbedRow("mouse-pointer", hidePointer_);
    followDraft(context.configuration);
}

} // namespace app
