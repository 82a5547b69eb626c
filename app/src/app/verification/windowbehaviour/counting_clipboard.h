/*
 * The scrollbar scenarios' counting clipboard: a reader and a writer installed on a session in
 * place of the system clipboard, each counting its calls, so that a check can prove that nothing
 * touched the clipboard. The counts live behind a shared pointer that the closures hold, so a
 * session that outlives the check never calls into a counter that is gone.
 */
#pragma once

#include <memory>

namespace app {

class TerminalSession;

namespace verification {

struct ClipboardCounts {
    int reads = 0;
    int writes = 0;
};

// The reader counts a read and answers an empty text (present, not absent); the writer counts a
// write and drops the text. Answers the counts, both 0.
std::shared_ptr<const ClipboardCounts> installCountingClipboard(TerminalSession &session);

} // namespace verification
} // namespace app
