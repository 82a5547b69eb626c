/*
 * Bringing a top-level window forward as the platform's "make key and order front" does: shown,
 * raised and made the active window. A window shown this way before and hidden since shows again
 * where it was, moved only as far as needed to lie wholly in the screen's available part (a
 * window manager would place it anew, wherever it finds room). Used by the model, the delegate
 * and the application.
 */
#pragma once

class QWidget;

namespace app {

void bringToFront(QWidget &window);

} // namespace app
