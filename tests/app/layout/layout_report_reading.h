/*
 * Reading a layout report in tests: the document, and the entry of one probe in it, as an outside
 * reader finds them. Used by the offscreen capture tests and their twin on a real X server.
 */
#pragma once

#include "../../kit/kit_test_support.h"

#include "kit/base/json_coding.h"

#include <filesystem>
#include <string>

namespace app_test {

inline kit::Json readLayoutReport(const std::filesystem::path &path)
{
    return kit::Json::parse(kit_test::readFile(path));
}

// The entry named `name`, or null.
inline kit::Json reportedProbe(const kit::Json &report, const std::string &name)
{
    for (const auto &probe : report["probes"])
        if (probe["name"] == name)
            return probe;
    return nullptr;
}

// A probe of kind "probe" at the content's corner, `width` x `height`.
inline kit::Json cornerProbe(const std::string &name, const std::string &area, int width, int height)
{
    return {{"kind", "probe"}, {"name", name}, {"area", area},   {"inset", 0},
            {"x", 0},          {"y", 0},       {"width", width}, {"height", height}};
}

} // namespace app_test
