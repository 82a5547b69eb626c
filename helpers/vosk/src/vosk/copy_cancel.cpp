/*
 * What a cancelled copy says (copy_cancel.h).
 */
#include "vosk/copy_cancel.h"

namespace vosk {

void tellCancelled(helper::EventClient &events, std::string_view sentence)
{
    events.reportOnItsOwnLine(sentence);
}

} // namespace vosk
