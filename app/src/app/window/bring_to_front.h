/*
 * Bringing a top-level window forward as the platform's "make key and order front" does: shown,
 * raised and made the active window. Used by the model, the delegate and the application.
 */
#pragma once

class QWidget;

namespace app {

void bringToFront(QWidget &window);

} // namespace app
