/*
 * transportViews: every widget of one class in a widget tree, depth first in pre-order over the
 * children in their stacking order (first child first). A match is taken whole, nothing inside it
 * is searched; nothing is filtered by visibility, window or state, so callers pick from the list
 * themselves (the first that suits them, or the best with the earlier winning a tie).
 */
#pragma once

#include <QWidget>

#include <type_traits>
#include <vector>

namespace app::verification {

namespace detail {

template <typename T>
void collectTransportViews(QWidget *widget, std::vector<T *> &found)
{
    if (T *match = qobject_cast<T *>(widget)) {
        found.push_back(match);
        return;
    }
    for (QObject *child : widget->children())
        if (auto *childWidget = qobject_cast<QWidget *>(child))
            collectTransportViews(childWidget, found);
}

} // namespace detail

// The root itself when it is a T; an absent root gives an empty list.
template <typename T>
requires std::is_base_of_v<QWidget, T> std::vector<T *> transportViews(QWidget *root)
{
    std::vector<T *> found;
    if (root)
        detail::collectTransportViews(root, found);
    return found;
}

} // namespace app::verification
