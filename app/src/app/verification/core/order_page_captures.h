/*
 * The pictures the algorithm-order scenarios take of their configuration page: the page shown
 * once with the scenario's profile and its frame recorded, then an explicit order, the helper's
 * inherited one and a non-SSH draft, each light then dark, with the frame required unchanged
 * after every capture. Each scenario names its own order field, file word and sentence.
 */
#pragma once

#include "app/appearance/appearance.h"
#include "app/tasks/bounded_wait.h"

#include "kit/records/connection_profile.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class AppModel;
}

namespace app::verification {

// The configuration window on one page and its frame when it was shown.
struct OrderPage {
    QPointer<QWidget> window;
    QRect frame;
};

// The configuration window shown (not reset) on `category` with `draft`; throws
// kit::ProfileError("Missing Configuration") when the model has none.
OrderPage showOrderPage(AppModel &model, std::string_view category, const kit::ConnectionProfile &draft);

// The field of the options that holds one family's order.
using OrderField = std::optional<std::vector<std::string>> kit::ConnectionOptions::*;

// The profile, its id and every other field kept, with `order` in `field` (none: the helper's).
kit::ConnectionProfile withOrder(kit::ConnectionProfile profile, OrderField field,
                                 std::optional<std::vector<std::string>> order);

struct OrderPageVariants {
    OrderField field;
    // What the explicit and non-SSH drafts hold.
    std::vector<std::string> explicitOrder;
    // The files are directory/<word>-<variant>-<appearance>.png.
    std::string word;
    // Thrown when a capture changed the window's frame.
    std::string resized;
    bool requireFocus = true;
    // Whether to take a variant ("explicit", "inherited", "nonssh") in an appearance; none: all.
    std::function<bool(std::string_view variant, Appearance appearance)> taken = {};
};

// The cipher scenarios' layout-remaining pictures: every dark one and the light non-SSH one.
bool takenWhenLayoutRemaining(std::string_view variant, Appearance appearance);

// For "explicit", "inherited" and "nonssh" in that order: the draft's order and kind set, then
// for light and dark the appearance set and the page captured, the frame checked after each.
Task<> captureOrderPageVariants(AppModel &model, OrderPage page, std::string directory,
                                OrderPageVariants variants, WaitSleep sleep = {});

} // namespace app::verification
