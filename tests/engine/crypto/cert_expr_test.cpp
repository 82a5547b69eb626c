/*
 * Host-CA match expressions: one table of inputs with their verdict, message and location,
 * an evaluation table, and the builder that turns old-style wildcards into an expression.
 */
#include "crypto/cert_expr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"

namespace {

const char kPredicate[] = "expected a predicate or a parenthesised subexpression";
const char kMixed[] = "expected parentheses to disambiguate && and || on either side of expression";
const char kTrailing[] = "unexpected text at end of expression";
const char kOperator[] = "unrecognised boolean operator";
const char kCharacter[] = "unexpected character in expression";
const char kTooLarge[] = "port number too large";
const char kBackwards[] = "port number range is backwards";
const char kPortSpec[] = "unable to parse port number specification";
const char kCloseParen[] = "expected ')' after parenthesised subexpression";

struct ParseCase {
    const char *expr;
    const char *message; // null: the expression parses
    size_t offset, length; // where the error is
};

TEST(CertExpr, ParseTable)
{
    const std::vector<ParseCase> cases = {
        {"a", nullptr, 0, 0},
        {"*-db || (web-* && port:8080)", nullptr, 0, 0},
        {"(a && b) || c", nullptr, 0, 0},
        {"a && (b || c)", nullptr, 0, 0},
        {"a && b && c", nullptr, 0, 0},
        {"a&&b", nullptr, 0, 0},
        {"\t a \r\n", nullptr, 0, 0},
        {"port:22", nullptr, 0, 0},
        {"port:0", nullptr, 0, 0},
        {"port:65535", nullptr, 0, 0},
        {"port:000022", nullptr, 0, 0},
        {"port:1-1024", nullptr, 0, 0},
        {"port:5-5", nullptr, 0, 0},
        {"!!a", nullptr, 0, 0},
        {"!(a || b)", nullptr, 0, 0},
        {"((a))", nullptr, 0, 0},
        {"web[", nullptr, 0, 0}, // a malformed wildcard still parses; it just never matches

        {"", kPredicate, 0, 0},
        {"   ", kPredicate, 3, 0},
        {"a &&", kPredicate, 4, 0},
        {"!", kPredicate, 1, 0},
        {")", kPredicate, 0, 1},
        {"&& a", kPredicate, 0, 2},
        {"a && b || c", kMixed, 5, 1},
        {"a || b && c", kMixed, 5, 1},
        {"a && (b || c) || d", kMixed, 5, 8}, // located at the bracketed operand
        {"a b", kTrailing, 2, 1},
        {"a) b", kTrailing, 1, 3},
        {"a & b", kOperator, 2, 1},
        {"a |", kOperator, 2, 1},
        {"a &&& b", kOperator, 4, 1},
        {"a $ b", kCharacter, 2, 1}, // the lexer's message wins over the trailing text
        {"caf\xC3\xA9", kCharacter, 3, 1},
        {"port:65536", kTooLarge, 5, 5},
        {"port:99999999999999999999", kTooLarge, 5, 20},
        {"port:70000-80000", kTooLarge, 5, 5},
        {"port:1-70000", kTooLarge, 7, 5},
        {"port:1024-1", kBackwards, 5, 6},
        {"port:", kPortSpec, 0, 5},
        {"port:-5", kPortSpec, 0, 7},
        {"port:5-", kPortSpec, 0, 7},
        {"port:a-b", kPortSpec, 0, 8},
        {"port:1-2-3", kPortSpec, 0, 10},
        {"x && port:22x", kPortSpec, 5, 8},
        {"ports:22", kPredicate, 0, 8},
        {"a/b", kPredicate, 0, 3},
        {"(a", kCloseParen, 1, 1},
        {"(a || b", kCloseParen, 1, 6},
        {"(a && b c", kCloseParen, 1, 6},
    };
    for (const ParseCase &c : cases) {
        char *message = nullptr;
        ptrlen location = {nullptr, 0};
        const bool valid = cert_expr_valid(c.expr, &message, &location);
        if (!c.message) {
            EXPECT_TRUE(valid) << "'" << c.expr << "': " << (message ? message : "");
            EXPECT_EQ(message, nullptr);
            continue;
        }
        EXPECT_FALSE(valid) << "'" << c.expr << "'";
        ASSERT_NE(message, nullptr) << "'" << c.expr << "'";
        EXPECT_STREQ(message, c.message) << "'" << c.expr << "'";
        EXPECT_EQ(static_cast<const char *>(location.ptr) - c.expr, ptrdiff_t(c.offset))
            << "'" << c.expr << "'";
        EXPECT_EQ(location.len, c.length) << "'" << c.expr << "'";
        sfree(message);
    }
}

TEST(CertExpr, OutputsAreOptional)
{
    EXPECT_FALSE(cert_expr_valid("a b", nullptr, nullptr));
    EXPECT_TRUE(cert_expr_valid("a", nullptr, nullptr));
    ptrlen location;
    EXPECT_FALSE(cert_expr_valid("port:", nullptr, &location));
    EXPECT_EQ(location.len, 5u);
}

struct MatchCase {
    const char *expr, *host;
    unsigned port;
    bool expected;
};

TEST(CertExpr, EvaluationTable)
{
    const std::vector<MatchCase> cases = {
        {"*-db", "eu-db", 22, true},
        {"*-db", "db", 22, false},
        {"*-db", "EU-DB", 22, false}, // case-sensitive
        {"port:22", "h", 22, true},
        {"port:22", "h", 23, false},
        {"!port:22", "h", 23, true},
        {"!port:22", "h", 22, false},
        {"!!port:22", "h", 22, true},
        {"port:1-1024", "h", 1, true},
        {"port:1-1024", "h", 1024, true},
        {"port:1-1024", "h", 0, false},
        {"port:1-1024", "h", 1025, false},
        {"web[", "web[", 22, false},
        {"web[", "web", 22, false},
        {"*-db || (web-* && port:8080)", "web-1", 8080, true},
        {"*-db || (web-* && port:8080)", "web-1", 80, false},
        {"*-db || (web-* && port:8080)", "x-db", 1, true},
        {"a && b", "a", 22, false},
        {"a || b || c", "c", 22, true},
        {"!(a || b)", "c", 22, true},
        {"!(a || b)", "a", 22, false},
        {"a b", "a", 22, false}, // does not parse
        {"", "", 22, false},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(cert_expr_match_str(c.expr, c.host, c.port), c.expected)
            << "'" << c.expr << "' for " << c.host << ":" << c.port;
}

std::string build(const std::vector<const char *> &wildcards)
{
    cert_expr_builder *builder = cert_expr_builder_new();
    for (const char *w : wildcards)
        cert_expr_builder_add(builder, w);
    char *expr = cert_expr_expression(builder);
    cert_expr_builder_free(builder);
    std::string out = expr;
    sfree(expr);
    return out;
}

TEST(CertExpr, BuilderKeepsOnlyPlainWildcards)
{
    EXPECT_EQ(build({}), "");
    EXPECT_EQ(build({"*-db", " *-db", "a b", "host:22", "x|y", "a/b", "", "$", "web-?"}), "*-db || web-?");
    EXPECT_EQ(build({"only.example.com"}), "only.example.com");

    const std::string built = build({"*-db", "web-[0-9]", "?.example"});
    EXPECT_TRUE(cert_expr_valid(built.c_str(), nullptr, nullptr));
    EXPECT_TRUE(cert_expr_match_str(built.c_str(), "web-7", 22));
    EXPECT_FALSE(cert_expr_match_str(built.c_str(), "web-x", 22));
}

} // namespace
