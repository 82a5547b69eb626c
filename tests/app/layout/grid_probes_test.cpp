/*
 * The probe registry and its report without widgets: the two switches, owner tokens, the sort
 * order and the exact shape of the JSON, and writes that fail quietly.
 */
#include "app/layout/grid_probes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using app::GridProbes;
using Kind = GridProbes::Kind;

GridProbes::Probe probe(std::string name, std::string area, double x, double y,
                        std::optional<std::string> edge = std::nullopt)
{
    GridProbes::Probe p;
    p.kind = Kind::probe;
    p.name = std::move(name);
    p.area = std::move(area);
    p.edge = std::move(edge);
    p.x = x;
    p.y = y;
    p.width = 10;
    p.height = 5;
    return p;
}

GridProbes::Probe area(std::string name, double inset, double x, double y)
{
    GridProbes::Probe p = probe(name, name, x, y);
    p.kind = Kind::area;
    p.inset = inset;
    return p;
}

kit::Json reportOf(const GridProbes &registry, GridProbes::WindowSize size = {556, 568})
{
    auto text = registry.report(size);
    EXPECT_TRUE(text.has_value());
    return kit::Json::parse(text.value_or("null"));
}

std::vector<std::string> namesInReport(const kit::Json &report)
{
    std::vector<std::string> names;
    for (const auto &p : report["probes"])
        names.push_back(p["area"].get<std::string>() + "/" + p["name"].get<std::string>());
    return names;
}

struct SwitchCase {
    std::optional<std::string> snapshot;
    std::optional<std::string> grid;
    bool probes;
    bool overlay;
};

TEST(GridProbesSwitches, SnapshotInAnyFormOrGridExactlyOne)
{
    const SwitchCase cases[] = {
        {std::nullopt, std::nullopt, false, false}, {"", std::nullopt, true, false},
        {"/tmp/shots", std::nullopt, true, false},  {std::nullopt, "1", true, true},
        {std::nullopt, "0", false, false},          {std::nullopt, "", false, false},
        {std::nullopt, "true", false, false},       {std::nullopt, " 1", false, false},
        {std::nullopt, "11", false, false},         {"", "0", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.snapshot.value_or("<unset>") + " / " + c.grid.value_or("<unset>"));
        EXPECT_EQ(GridProbes::enabledFor(c.snapshot, c.grid), c.probes);
        EXPECT_EQ(app::GridOverlay::enabledFor(c.grid), c.overlay);
    }
}

TEST(GridProbesRegistry, AreaAndProbeOfOneNameAreTwoEntries)
{
    GridProbes registry;
    const auto owner = kit::Uuid::random();
    registry.update(area("serial", 0, 0, 40), owner);
    registry.update(probe("serial", "serial", 0, 40), owner);
    ASSERT_EQ(registry.probes().size(), 2u);
    EXPECT_EQ(registry.probes().at("area:serial").kind, Kind::area);
    EXPECT_EQ(registry.probes().at("probe:serial").kind, Kind::probe);
    EXPECT_EQ(namesInReport(reportOf(registry)).size(), 2u);
}

TEST(GridProbesRegistry, OnlyTheCurrentOwnerRemovesAnEntry)
{
    GridProbes registry;
    const auto oldView = kit::Uuid::random();
    const auto newView = kit::Uuid::random();
    registry.update(probe("options", "configuration", 0, 0), oldView);
    // The replacement registers before the old view disappears.
    registry.update(probe("options", "configuration", 180, 36), newView);
    registry.remove(Kind::probe, "options", oldView);
    ASSERT_EQ(registry.probes().count("probe:options"), 1u);
    EXPECT_EQ(registry.probes().at("probe:options").x, 180);

    registry.remove(Kind::area, "options", newView); // same name, other kind: not its key
    EXPECT_EQ(registry.probes().count("probe:options"), 1u);
    registry.remove(Kind::probe, "options", newView);
    EXPECT_TRUE(registry.probes().empty());
    registry.remove(Kind::probe, "options", newView); // gone already: nothing happens
    EXPECT_TRUE(registry.probes().empty());
}

TEST(GridProbesRegistry, EveryUpdateNotifiesEvenWhenUnchanged)
{
    GridProbes registry;
    int notified = 0;
    QObject::connect(&registry, &GridProbes::changed, [&notified] { ++notified; });
    const auto owner = kit::Uuid::random();
    registry.update(probe("actions", "configuration", 0, 500), owner);
    registry.update(probe("actions", "configuration", 0, 500), owner);
    registry.remove(Kind::probe, "actions", kit::Uuid::random()); // not the owner: silent
    registry.remove(Kind::probe, "actions", owner);
    EXPECT_EQ(notified, 3);
}

TEST(GridProbesReport, SortedByAreaThenYThenX)
{
    GridProbes registry;
    const auto owner = kit::Uuid::random();
    registry.update(area("configuration", 12, 0, 0), owner);
    registry.update(probe("actions", "configuration", 12, 528), owner);
    registry.update(probe("options", "configuration", 192, 12), owner);
    registry.update(probe("categories", "configuration", 12, 12), owner);
    registry.update(probe("z-first", "appearance", 300, 2), owner);
    registry.update(probe("a-later", "appearance", 0, 90), owner);
    registry.update(area("appearance", 0, 192, 70), owner);
    const std::vector<std::string> expected = {
        "appearance/z-first",          "appearance/appearance",    "appearance/a-later",
        "configuration/configuration", "configuration/categories", "configuration/options",
        "configuration/actions",
    };
    EXPECT_EQ(namesInReport(reportOf(registry)), expected);
}

TEST(GridProbesReport, ShapeOfTheDocument)
{
    GridProbes registry;
    const auto owner = kit::Uuid::random();
    registry.update(area("configuration", 12, 0, 0), owner);
    registry.update(probe("cursor", "appearance", 4.5, 20, "lead"), owner);
    const auto text = registry.report({556, 568}).value();

    // Keys sorted in every object: "probes" before "window", "area" first in each element.
    EXPECT_LT(text.find("\"probes\""), text.find("\"window\""));
    const kit::Json report = kit::Json::parse(text);
    EXPECT_EQ(report["window"], (kit::Json{{"width", 556}, {"height", 568}}));
    ASSERT_EQ(report["probes"].size(), 2u);

    const kit::Json &cursor = report["probes"][0];
    EXPECT_EQ(cursor, (kit::Json{{"kind", "probe"},
                                 {"name", "cursor"},
                                 {"area", "appearance"},
                                 {"edge", "lead"},
                                 {"inset", 0},
                                 {"x", 4.5},
                                 {"y", 20},
                                 {"width", 10},
                                 {"height", 5}}));
    std::vector<std::string> keys;
    const auto inTextOrder = nlohmann::ordered_json::parse(text);
    for (const auto &[key, value] : inTextOrder["probes"][0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"area", "edge", "height", "inset", "kind", "name", "width", "x",
                                              "y"}));

    const kit::Json &configuration = report["probes"][1];
    EXPECT_FALSE(configuration.contains("edge")); // absent, never null
    EXPECT_EQ(configuration["kind"], "area");
    EXPECT_EQ(configuration["inset"], 12);
    EXPECT_EQ(GridProbes::Probe::fromJson(configuration), registry.probes().at("area:configuration"));
    EXPECT_EQ(GridProbes::Probe::fromJson(cursor), registry.probes().at("probe:cursor"));
}

TEST(GridProbesReport, EmptyRegistryGivesAnEmptyList)
{
    GridProbes registry;
    const kit::Json report = reportOf(registry, {0, 0});
    EXPECT_TRUE(report["probes"].is_array());
    EXPECT_TRUE(report["probes"].empty());
    EXPECT_EQ(report["window"]["width"], 0);
}

class GridProbesWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("grid-probes-" + kit::Uuid::random().text());
        std::filesystem::create_directory(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::string contents(const std::filesystem::path &path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path folder;
};

TEST_F(GridProbesWrite, ReplacesAnExistingFile)
{
    GridProbes registry;
    registry.update(probe("terminal", "terminal-area", 0, 0), kit::Uuid::random());
    const auto path = folder / "shot-layout.json";
    std::ofstream(path) << std::string(4096, 'x');
    registry.write(path.string(), {800, 600});
    const kit::Json report = kit::Json::parse(contents(path));
    EXPECT_EQ(report["probes"][0]["name"], "terminal");
    EXPECT_EQ(report["window"]["height"], 600);
}

TEST_F(GridProbesWrite, FailuresLeaveNothingAndReturn)
{
    GridProbes registry;
    const auto owner = kit::Uuid::random();
    registry.update(probe("terminal", "terminal-area", 0, 0), owner);
    registry.write((folder / "missing" / "shot-layout.json").string(), {1, 1});
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

    auto broken = probe("broken", "terminal-area", 0, 0);
    broken.width = std::numeric_limits<double>::quiet_NaN();
    registry.update(broken, owner);
    const auto path = folder / "nan-layout.json";
    registry.write(path.string(), {1, 1});
    EXPECT_FALSE(std::filesystem::exists(path));

    registry.remove(Kind::probe, "broken", owner);
    registry.write(path.string(), {std::numeric_limits<double>::infinity(), 1});
    EXPECT_FALSE(std::filesystem::exists(path));

    registry.update(probe("bad\xff", "terminal-area", 0, 0), owner); // not UTF-8
    registry.write(path.string(), {1, 1});
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
