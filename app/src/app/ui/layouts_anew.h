/*
 * activateLayoutsAnew: a widget tree's layouts placed for the widgets' current sizes at once,
 * also in a window that was never shown. Qt delivers a hidden widget's resizes only when it is
 * shown, and a layout activated once ignores its widget's later size until such an event.
 */
#pragma once

class QWidget;

namespace app {

// Every layout in the tree invalidated and activated, outer ones first; windows inside it (a
// dialog, a sheet) are left alone.
void activateLayoutsAnew(QWidget &widget);

} // namespace app
