/*
 * LoggingOptions: path validation, the two numbered enumerations and the JSON form.
 */
#include "kit/records/logging_options.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::json;
using kit_test::profileErrorOf;

namespace {
const std::string badPath =
    "Choose an absolute log file path, without control characters, shorter than 4096 bytes.";
}

TEST(LoggingOptions, PathValidation)
{
    struct Case {
        SessionLogMode mode;
        std::string path;
        bool valid;
    };
    const Case cases[] = {
        {SessionLogMode::none, "", true},
        {SessionLogMode::none, "tmp/a.log", true},
        {SessionLogMode::none, "/a\tb", true},
        {SessionLogMode::printable, "/tmp/a.log", true},
        {SessionLogMode::raw, "/tmp/&H-&P.log", true},
        {SessionLogMode::printable, "/", false},
        {SessionLogMode::printable, "/tmp/", false},
        {SessionLogMode::printable, "tmp/a.log", false},
        {SessionLogMode::printable, "", false},
        {SessionLogMode::raw, "/tmp/a\tb", false},
        {SessionLogMode::raw, "/tmp/a\nb", false},
        {SessionLogMode::raw, "/tmp/a\u200db", false},
        {SessionLogMode::raw, "/" + std::string(4094, 'a'), true}, // 4095 bytes
        {SessionLogMode::raw, "/" + std::string(4095, 'a'), false}, // 4096 bytes
        {SessionLogMode::raw, "/" + std::string(4091, 'a') + "\u00e9", true}, // 4094 bytes
        {SessionLogMode::raw, "/" + std::string(4093, 'a') + "\u00e9", false}, // 4096 bytes
    };
    for (const auto &c : cases) {
        LoggingOptions l;
        l.mode = c.mode;
        l.path = c.path;
        EXPECT_EQ(profileErrorOf([&] { l.validate(); }), c.valid ? "(no error)" : badPath)
            << c.path.substr(0, 40);
    }
}

TEST(LoggingOptions, NumberedEnumerations)
{
    EXPECT_EQ(rawValue(SessionLogMode::raw), 2);
    EXPECT_EQ(title(SessionLogMode::raw), "All session output");
    EXPECT_EQ(rawValue(ExistingLogFile::ask), -1);
    EXPECT_EQ(title(ExistingLogFile::overwrite), "Overwrite");
    EXPECT_EQ(enumFromRaw<ExistingLogFile>(2), std::nullopt);
    EXPECT_EQ(enumFromRaw<SessionLogMode>(3), std::nullopt);
    EXPECT_EQ(enumFromRaw<ExistingLogFile>(-1), ExistingLogFile::ask);
}

TEST(LoggingOptions, JsonForm)
{
    EXPECT_EQ(LoggingOptions().toJson(),
              json(R"({"mode": 0, "path": "", "existingFile": -1, "flushFrequently": true,
                       "includeHeader": true})"));

    LoggingOptions l;
    l.mode = SessionLogMode::printable;
    l.path = "/var/log/s.log";
    l.existingFile = ExistingLogFile::overwrite;
    l.flushFrequently = false;
    EXPECT_EQ(LoggingOptions::fromJson(l.toJson()), l);

    const char *bad[] = {
        R"({"path": "", "existingFile": -1, "flushFrequently": true, "includeHeader": true})",
        R"({"mode": 0, "path": "", "existingFile": 5, "flushFrequently": true, "includeHeader": true})",
        R"({"mode": "0", "path": "", "existingFile": -1, "flushFrequently": true, "includeHeader": true})",
        R"({"mode": 0, "path": null, "existingFile": -1, "flushFrequently": true, "includeHeader": true})",
        R"({"mode": 0, "path": "", "existingFile": -1, "flushFrequently": 1, "includeHeader": true})",
    };
    for (const char *text : bad)
        EXPECT_THROW(LoggingOptions::fromJson(json(text)), DecodingError) << text;
}
