/*
 * NamedClipboards::shared (named_clipboards.h).
 */
#include "app/session/named_clipboards.h"

namespace app {

NamedClipboards &NamedClipboards::shared()
{
    static NamedClipboards instance;
    return instance;
}

} // namespace app
