/*
 * Reading and writing the dialog-item list of ssh_dialog_items.h.
 */
#include "kit/channel/ssh_dialog_items.h"

#include "kit/text/display_text.h"
#include "kit/channel/helper_channel_sentences.h"
#include "kit/base/profile_error.h"

namespace kit {

std::vector<SSHDialogItem> decodeSSHDialogItems(SSHWireReader &reader)
{
    std::uint32_t count = reader.word();
    if (count == 0 || count > maximumSSHDialogItems)
        throw ProfileError(helper_channel_sentences::invalidStructured);
    std::vector<SSHDialogItem> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t kind = reader.byte();
        if (kind > static_cast<std::uint8_t>(SSHDialogItem::Kind::informationBlob))
            throw ProfileError(helper_channel_sentences::invalidStructured);
        auto text = safeSSHDisplayText(reader.string(maximumSSHDialogItemText));
        items.push_back({static_cast<SSHDialogItem::Kind>(kind), std::move(text)});
    }
    return items;
}

void encodeSSHDialogItems(SSHWireWriter &writer, const std::vector<SSHDialogItem> &items)
{
    writer.word(static_cast<std::uint32_t>(items.size()));
    for (const auto &item : items)
        writer.byte(static_cast<std::uint8_t>(item.kind)).string(item.text);
}

} // namespace kit
