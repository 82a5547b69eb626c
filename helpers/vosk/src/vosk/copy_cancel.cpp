/*
 * What a cancelled copy says (copy_cancel.h).
 */
#include "vosk/copy_cancel.h"

#include "helper/terminal_output.h"

namespace vosk {

void tellCancelled(helper::EventClient &events, std::string_view sentence)
{
    helper::writeToTerminal("\r\n");
    events.report(sentence);
}

} // namespace vosk
