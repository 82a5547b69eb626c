/*
 * The strict value coding of json_coding.h: exact JSON types, integer ranges and member names,
 * identifiers, the three presence rules and the place an error names.
 */
#include "kit/base/json_coding.h"
#include "kit/base/shared_enums.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using kit::DecodingError;
using kit::Json;
using kit::JsonCodec;
using kit_test::json;

TEST(JsonCoding, EachValueNeedsItsOwnJsonType)
{
    struct Case {
        const char *text;
        bool asBool, asInteger, asDouble, asString;
    };
    const Case cases[] = {
        {"true", true, false, false, false},  {"1", false, true, true, false},
        {"1.0", false, true, true, false},    {"1.5", false, false, true, false},
        {"\"1\"", false, false, false, true}, {"null", false, false, false, false},
        {"[]", false, false, false, false},   {"{}", false, false, false, false},
    };
    auto accepts = [](auto decode) {
        try {
            decode();
            return true;
        } catch (const DecodingError &) {
            return false;
        }
    };
    for (const auto &c : cases) {
        Json j = json(c.text);
        EXPECT_EQ(accepts([&] { JsonCodec<bool>::decode(j, "v"); }), c.asBool) << c.text;
        EXPECT_EQ(accepts([&] { JsonCodec<std::int64_t>::decode(j, "v"); }), c.asInteger) << c.text;
        EXPECT_EQ(accepts([&] { JsonCodec<double>::decode(j, "v"); }), c.asDouble) << c.text;
        EXPECT_EQ(accepts([&] { JsonCodec<std::string>::decode(j, "v"); }), c.asString) << c.text;
    }
}

TEST(JsonCoding, IntegersStayInsideTheirType)
{
    EXPECT_EQ(JsonCodec<std::int64_t>::decode(json("-9223372036854775808"), "v"), INT64_MIN);
    EXPECT_EQ(JsonCodec<std::int64_t>::decode(json("9223372036854775807"), "v"), INT64_MAX);
    EXPECT_THROW(JsonCodec<std::int64_t>::decode(json("9223372036854775808"), "v"), DecodingError);
    EXPECT_THROW(JsonCodec<std::int64_t>::decode(json("1e30"), "v"), DecodingError);
    EXPECT_EQ(JsonCodec<std::uint32_t>::decode(json("4294967295"), "v"), 0xFFFFFFFFu);
    EXPECT_THROW(JsonCodec<std::uint32_t>::decode(json("4294967296"), "v"), DecodingError);
    EXPECT_THROW(JsonCodec<std::uint32_t>::decode(json("-1"), "v"), DecodingError);
}

TEST(JsonCoding, IntegerKeyedObjectsNeedDecimalMemberNames)
{
    using Map = std::map<std::int64_t, std::int64_t>;
    auto decoded = JsonCodec<Map>::decode(json(R"({"1": 2, "-3": 4, "+5": 6})"), "m");
    EXPECT_EQ(decoded, (Map{{1, 2}, {-3, 4}, {5, 6}}));
    for (const char *bad :
         {R"({"x": 1})", R"({"": 1})", R"({" 1": 1})", R"({"1.0": 1})", R"({"99999999999999999999": 1})"})
        EXPECT_THROW(JsonCodec<Map>::decode(json(bad), "m"), DecodingError) << bad;
    EXPECT_EQ(JsonCodec<Map>::encode(Map{{-3, 4}, {21, 7}}), json(R"({"-3": 4, "21": 7})"));
}

TEST(JsonCoding, IdentifiersReadEitherCaseAndWriteUpperCase)
{
    auto id = JsonCodec<kit::Uuid>::decode(json(R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")"), "id");
    EXPECT_EQ(JsonCodec<kit::Uuid>::encode(id), Json("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    for (const char *bad :
         {R"("e621e1f8c36c495a93fc0c247a3e6e5f")", R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5")",
          R"("g621e1f8-c36c-495a-93fc-0c247a3e6e5f")", R"("{e621e1f8-c36c-495a-93fc-0c247a3e6e5}")", "7"})
        EXPECT_THROW(JsonCodec<kit::Uuid>::decode(json(bad), "id"), DecodingError) << bad;
}

TEST(JsonCoding, FreshIdentifiersAreRandomVersionFour)
{
    auto a = kit::Uuid::random();
    auto b = kit::Uuid::random();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.text()[14], '4');
    EXPECT_NE(std::string("89AB").find(a.text()[19]), std::string::npos);
    EXPECT_EQ(kit::Uuid::parse(a.text()), a);
}

TEST(JsonCoding, EnumerationsReadOnlyTheirExactRawValues)
{
    using kit::ConnectionKind;
    EXPECT_EQ(JsonCodec<ConnectionKind>::decode(json(R"("Rlogin")"), "kind"), ConnectionKind::rlogin);
    EXPECT_THROW(JsonCodec<ConnectionKind>::decode(json(R"("rlogin")"), "kind"), DecodingError);
    EXPECT_THROW(JsonCodec<ConnectionKind>::decode(json("3"), "kind"), DecodingError);
    EXPECT_EQ(JsonCodec<ConnectionKind>::encode(ConnectionKind::serial), Json("Serial"));
}

TEST(JsonCoding, PresenceRulesTellMissingFromNull)
{
    Json j = json(R"({"a": null, "b": true})");
    kit::JsonObject o(j, "");
    EXPECT_EQ(o.ifPresent<bool>("a"), std::nullopt);
    EXPECT_EQ(o.ifPresent<bool>("missing"), std::nullopt);
    EXPECT_THROW(o.whenPresent<bool>("a"), DecodingError);
    EXPECT_EQ(o.whenPresent<bool>("missing"), std::nullopt);
    EXPECT_EQ(o.whenPresent<bool>("b"), true);
    EXPECT_THROW(o.required<bool>("a"), DecodingError);
    EXPECT_THROW(o.required<bool>("missing"), DecodingError);
    Json array = json("[]");
    EXPECT_THROW(kit::JsonObject(array, "x"), DecodingError);
}

TEST(JsonCoding, ErrorsNameThePlaceInTheDocument)
{
    using Rows = std::vector<std::map<std::string, bool>>;
    try {
        JsonCodec<Rows>::decode(json(R"([{"a": true}, {"b": 1}])"), "connection.rows");
        FAIL() << "decoded a number as a boolean";
    } catch (const DecodingError &e) {
        EXPECT_STREQ(e.what(), "Cannot read connection.rows[1].b: expected a boolean.");
    }
}
