/*
 * The counting clipboard reader and writer (counting_clipboard.h).
 */
#include "app/verification/windowbehaviour/counting_clipboard.h"

#include "app/session/terminal_session.h"

namespace app::verification {

std::shared_ptr<const ClipboardCounts> installCountingClipboard(TerminalSession &session)
{
    const auto counts = std::make_shared<ClipboardCounts>();
    session.clipboardReader = [counts] {
        ++counts->reads;
        return std::optional<std::string>(std::string());
    };
    session.clipboardWriter = [counts](const std::string &) { ++counts->writes; };
    return counts;
}

} // namespace app::verification
