/*
 * pressSheetButton and pressedSheetButton (sheet_buttons.h).
 */
#include "app/verification/core/sheet_buttons.h"

#include "app/window/sheets/prompt_sheet.h"

#include "kit/base/profile_error.h"

#include <QPushButton>

#include <string>

namespace app::verification {

void pressSheetButton(PromptSheet &sheet, std::size_t index)
{
    const std::vector<QPushButton *> &buttons = sheet.buttons();
    if (index >= buttons.size())
        throw kit::ProfileError("The sheet has no button " + std::to_string(index + 1) + " of " +
                                std::to_string(buttons.size()));
    buttons[index]->click();
}

bool pressedSheetButton(const QPointer<PromptSheet> &sheet, std::size_t index)
{
    if (!sheet || index >= sheet->buttons().size())
        return false;
    pressSheetButton(*sheet, index);
    return true;
}

} // namespace app::verification
