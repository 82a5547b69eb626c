/*
 * The algorithm-order scenarios' page pictures (order_page_captures.h).
 */
#include "app/verification/core/order_page_captures.h"

#include "app/application/app_model.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/window_capture_routine.h"

#include <array>

namespace app::verification {

namespace {

struct Variant {
    const char *name;
    bool explicitOrder;
    kit::ConnectionKind kind;
};

constexpr std::array<Variant, 3> pageVariants{{
    {"explicit", true, kit::ConnectionKind::ssh},
    {"inherited", false, kit::ConnectionKind::ssh},
    {"nonssh", true, kit::ConnectionKind::raw},
}};

void applyVariant(AppModel &model, const OrderPageVariants &variants, const Variant &variant)
{
    model.updateDraft([&variants, &variant](kit::ConnectionProfile &draft) {
        std::optional<std::vector<std::string>> order;
        if (variant.explicitOrder)
            order = variants.explicitOrder;
        draft = withOrder(std::move(draft), variants.field, std::move(order));
        draft.kind = variant.kind;
    });
}

} // namespace

OrderPage showOrderPage(AppModel &model, std::string_view category, const kit::ConnectionProfile &draft)
{
    model.showConfiguration(false);
    model.setCategory(std::string(category));
    model.setDraft(draft);
    const QPointer<QWidget> window = model.configurationWindow();
    require(window, "Missing Configuration");
    return {window, window->frameGeometry()};
}

kit::ConnectionProfile withOrder(kit::ConnectionProfile profile, OrderField field,
                                 std::optional<std::vector<std::string>> order)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.*field = std::move(order);
    profile.setConnectionOptions(std::move(options));
    return profile;
}

bool takenWhenLayoutRemaining(std::string_view variant, Appearance appearance)
{
    return appearance != Appearance::light || variant == "nonssh";
}

Task<> captureOrderPageVariants(AppModel &model, OrderPage page, std::string directory,
                                OrderPageVariants variants, WaitSleep sleep)
{
    for (const Variant &variant : pageVariants) {
        applyVariant(model, variants, variant);
        for (const Appearance appearance : snapshotPasses) {
            if (variants.taken && !variants.taken(variant.name, appearance))
                continue;
            setApplicationAppearance(appearance);
            const std::string stem = variants.word + "-" + variant.name;
            Task<> captured = capture(snapshotImagePath(directory, stem, appearance), page.window,
                                      variants.requireFocus, sleep);
            co_await captured;
            require(page.window && page.window->frameGeometry() == page.frame, variants.resized);
        }
    }
}

} // namespace app::verification
