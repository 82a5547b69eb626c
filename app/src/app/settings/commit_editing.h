/*
 * Return in the configuration window runs its default action (config/content_view.h) through a
 * window shortcut, so the focused field never sees the key and never finishes editing by itself.
 * commitFocusedEditor finishes it first, so fields that store when editing ends are in the draft
 * before Open or Apply reads it.
 */
#pragma once

class QWidget;

namespace app {

// Ends the edit of the focused text field inside `root`, as Tab or Return would; nothing when
// the focus is elsewhere or not in a text field.
void commitFocusedEditor(const QWidget *root);

} // namespace app
