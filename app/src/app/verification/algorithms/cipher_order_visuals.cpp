/*
 * The cipher-order scenario's pictures (cipher_order_frame.h): the Cipher page of the
 * configuration window for an explicit order, the helper's inherited order and a non-SSH draft,
 * light then dark; the remaining run takes only the dark pictures of the first two, without
 * requiring focus. No capture may change the window's frame.
 */
#include "app/appearance/appearance.h"
#include "app/application/app_model.h"
#include "app/verification/algorithms/cipher_order_frame.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/window_capture_routine.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <string_view>

namespace app::verification {

namespace {

constexpr char resized[] = "Cipher resized Configuration";

struct Variant {
    const char *name;
    bool explicitOrder;
    kit::ConnectionKind kind;
};

constexpr std::array<Variant, 3> variants{{
    {"explicit", true, kit::ConnectionKind::ssh},
    {"inherited", false, kit::ConnectionKind::ssh},
    {"nonssh", true, kit::ConnectionKind::raw},
}};

bool skipped(const CipherOrderModes &modes, const Variant &variant, Appearance appearance)
{
    return modes.layoutRemaining && appearance == Appearance::light &&
           std::string_view(variant.name) != "nonssh";
}

void applyVariant(AppModel &model, const Variant &variant)
{
    model.updateDraft([&variant](kit::ConnectionProfile &draft) {
        draft = withCipherOrder(std::move(draft),
                                variant.explicitOrder ? std::optional(explicitCipherOrder()) : std::nullopt);
        draft.kind = variant.kind;
    });
}

} // namespace

Task<> cipherOrderVisuals(CipherOrderRun &run)
{
    AppModel &model = run.model;
    model.showConfiguration(false);
    model.setCategory(cipherCategory);
    model.setDraft(run.profile);
    const QPointer<QWidget> configuration = model.configurationWindow();
    require(configuration, "Missing Configuration");
    const QRect frame = configuration->frameGeometry();
    for (const Variant &variant : variants) {
        applyVariant(model, variant);
        for (const Appearance appearance : snapshotPasses) {
            if (skipped(run.modes, variant, appearance))
                continue;
            setApplicationAppearance(appearance);
            const std::string stem = std::string("cipher-") + variant.name;
            Task<> captured = capture(snapshotImagePath(run.directory, stem, appearance), configuration,
                                      !run.modes.layoutRemaining, run.sleep);
            co_await captured;
            require(configuration && configuration->frameGeometry() == frame, resized);
        }
    }
}

} // namespace app::verification
