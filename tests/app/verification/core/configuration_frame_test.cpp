/*
 * The configuration window's fixed content size as its layout probe reports it: only the area
 * named "configuration" at exactly 556 x 568 counts, a probe of that name or another size not.
 */
#include "app/layout/grid_probes.h"
#include "app/verification/core/configuration_frame.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using app::GridKind;
using app::GridProbes;

TEST(ConfigurationAreaFixed, OnlyTheConfigurationAreaAtExactlyItsSizeCounts)
{
    const struct {
        const char *name;
        std::optional<GridKind> kind;
        double width;
        double height;
        bool fixed;
    } cases[] = {
        {"no probe at all", std::nullopt, 0, 0, false},
        {"the area at its size", GridKind::area, 556, 568, true},
        {"one point wider", GridKind::area, 557, 568, false},
        {"half a point lower", GridKind::area, 556, 567.5, false},
        {"a probe, not the area, of that name and size", GridKind::probe, 556, 568, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const kit::Uuid owner = kit::Uuid::random();
        if (c.kind) {
            GridProbes::Probe probe;
            probe.kind = *c.kind;
            probe.name = "configuration";
            probe.area = "configuration";
            probe.width = c.width;
            probe.height = c.height;
            GridProbes::shared().update(probe, owner);
        }
        EXPECT_EQ(app::verification::configurationAreaFixed(), c.fixed);
        if (c.kind)
            GridProbes::shared().remove(*c.kind, "configuration", owner);
    }
}

} // namespace
