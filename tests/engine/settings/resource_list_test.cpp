/*
 * The resource list: how a "name: value" string gives its key and value, a later entry
 * replacing an earlier one, the report of a string without a colon, and its place between the
 * settings source and the platform default when a setting is read.
 */
#include "settings/resource_list.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"
#include "settings/settings_io.h"
#include "settings_text.h"

namespace {

std::string resource(const char *key)
{
    const char *value = resource_lookup(key);
    return value ? value : "<absent>";
}

TEST(ResourceList, KeyIsTheLastComponentBeforeTheColon)
{
    provide_xrm_string("trelk*ResA:  spaced value ", "trelk");
    provide_xrm_string("trelk.window.ResB:x:y", "trelk");
    provide_xrm_string("ResC:", "trelk");
    provide_xrm_string("a.b*ResD:\tv", "trelk");
    EXPECT_EQ(resource("ResA"), "spaced value ");
    EXPECT_EQ(resource("ResB"), "x:y");
    EXPECT_EQ(resource("ResC"), "");
    EXPECT_EQ(resource("ResD"), "v");
    EXPECT_EQ(resource("trelk*ResA"), "<absent>");

    provide_xrm_string("*ResA: replaced", "trelk");
    EXPECT_EQ(resource("ResA"), "replaced");
}

TEST(ResourceList, StringWithoutAColonIsReportedAndIgnored)
{
    testing::internal::CaptureStderr();
    provide_xrm_string("ResE value", "vosk");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vosk: expected a colon in resource string \"ResE value\"\n");
    EXPECT_EQ(resource("ResE value"), "<absent>");
}

TEST(ResourceList, ReadingFallsBackOnItAfterTheSource)
{
    provide_xrm_string("*ResF: from resources", "trelk");
    SettingsText stored("ResF=from file\n");
    SettingsText empty;
    char *value = read_setting_s(&stored, "ResF");
    EXPECT_STREQ(value, "from file");
    sfree(value);
    value = read_setting_s(&empty, "ResF");
    EXPECT_STREQ(value, "from resources");
    sfree(value);
    value = read_setting_s(nullptr, "ResF");
    EXPECT_STREQ(value, "from resources");
    sfree(value);
    EXPECT_EQ(read_setting_i(nullptr, "ResF", 5), 0);
}

} // namespace
