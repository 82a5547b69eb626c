/*
 * NamedClipboards: the process-wide holder of the one named clipboard bank. Terminal sessions
 * store and read named clipboards through NamedClipboards::shared().bank; nothing is ever
 * written to disk. Main thread only.
 */
#pragma once

#include "kit/records/named_clipboard_bank.h"

namespace app {

class NamedClipboards {
public:
    // Made on first use; lives until the process ends.
    static NamedClipboards &shared();

    kit::NamedClipboardBank bank;
};

} // namespace app
