/*
 * pressSheetButton: how a verification run answers a sheet, by clicking one of its buttons the
 * way a user's click does, so the presenter sees the same response a person would give.
 */
#pragma once

#include <QPointer>

#include <cstddef>

namespace app {
class PromptSheet;
}

namespace app::verification {

// The host-key sheet's button that accepts the key once without storing it ("Connect Once"; the
// algorithm warning's "Continue Once" sits at the same place).
inline constexpr std::size_t connectOnceButton = 1;

// Clicks the sheet's button at `index` (in the order the sheet added them). A sheet with no
// button there throws kit::ProfileError naming the missing button.
void pressSheetButton(PromptSheet &sheet, std::size_t index);

// The same click, answering whether it was made: false when the sheet is gone or has no button
// there.
bool pressedSheetButton(const QPointer<PromptSheet> &sheet, std::size_t index);

} // namespace app::verification
