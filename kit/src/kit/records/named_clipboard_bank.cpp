/*
 * NamedClipboardBank (named_clipboard_bank.h): the name rule and the checked write and read.
 */
#include "kit/records/named_clipboard_bank.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

namespace kit {

void NamedClipboardBank::validateName(std::string_view name, bool required)
{
    if (name.empty() && !required)
        return;
    bool valid = !name.empty() && name.size() <= maximumNameBytes &&
                 text::trimWhitespaceAndNewlines(name).size() == name.size() &&
                 !common::containsUnsafeDisplayScalar(name);
    if (!valid)
        throw ProfileError("Enter a named clipboard of 1–128 UTF-8 bytes without control characters "
                           "or leading/trailing whitespace. Names are saved as profile metadata.");
}

void NamedClipboardBank::write(std::string_view text, std::string_view name)
{
    validateName(name, true);
    if (text.size() > maximumClipboardBytes)
        throw ProfileError("Named clipboard contents exceed 4 MiB. Nothing was copied.");
    auto existing = contents_.find(name);
    if (existing == contents_.end() && contents_.size() >= maximumClipboards)
        throw ProfileError("The 32 named clipboards are in use. Reuse an existing name, or quit and "
                           "reopen Kestrune to clear them. Nothing was copied.");
    std::size_t replaced = existing == contents_.end() ? 0 : existing->second.size();
    if (totalBytes_ - replaced + text.size() > maximumTotalBytes)
        throw ProfileError("Named clipboards exceed the 16 MiB memory limit. Copy a smaller selection "
                           "or quit and reopen Kestrune to clear them. Nothing was copied.");
    contents_.insert_or_assign(std::string(name), std::string(text));
    totalBytes_ = totalBytes_ - replaced + text.size();
}

std::optional<std::string> NamedClipboardBank::read(std::string_view name) const
{
    validateName(name, true);
    auto found = contents_.find(name);
    if (found == contents_.end())
        return std::nullopt;
    return text::utf8(text::scalars(found->second));
}

} // namespace kit
