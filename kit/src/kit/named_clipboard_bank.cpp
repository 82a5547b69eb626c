/*
 * The clipboard name rule of NamedClipboardBank (named_clipboard_bank.h).
 */
#include "kit/named_clipboard_bank.h"

#include "kit/profile_error.h"
#include "kit/unicode_text.h"

namespace kit {

void NamedClipboardBank::validateName(std::string_view name, bool required)
{
    if (name.empty() && !required)
        return;
    bool valid = !name.empty() && name.size() <= maximumNameBytes &&
                 text::trimWhitespaceAndNewlines(name).size() == name.size() &&
                 !text::containsControl(name);
    if (!valid)
        throw ProfileError("Enter a named clipboard of 1–128 UTF-8 bytes without control characters "
                           "or leading/trailing whitespace. Names are saved as profile metadata.");
}

} // namespace kit
