/*
 * The Unicode conformance files for the bidirectional algorithm, from Debian's unicode-data
 * (/usr/share/unicode): BidiCharacterTest.txt (code points, brackets included) and BidiTest.txt
 * (one stand-in character per type). Their test lines are those of the 16.0 release, and no
 * character they use changed type between 15.0 and 16.0. Each case is checked for the visual
 * order and the level of every character the algorithm does not remove.
 */
#include "bidi/bidi.h"
#include "bidi/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const unicode_dir = "/usr/share/unicode/";

struct Expectation {
    std::vector<int> levels; // -1 for a character the algorithm removes
    std::vector<size_t> order;
};

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(s);
    while (std::getline(in, field, sep))
        out.push_back(field);
    return out;
}

std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

Expectation parseExpectation(const std::string &levels, const std::string &order)
{
    Expectation e;
    for (const std::string &w : words(levels))
        e.levels.push_back(w == "x" ? -1 : std::stoi(w));
    for (const std::string &w : words(order))
        e.order.push_back(std::stoul(w));
    return e;
}

/* Runs one case; an empty result means it passed, else it says what differed. */
std::string check(BidiContext *ctx, const std::vector<uint32_t> &cps, int direction, const Expectation &want)
{
    std::vector<bidi_char> text(cps.size());
    for (size_t i = 0; i < cps.size(); i++)
        text[i] = {cps[i], cps[i], static_cast<uint16_t>(i), 1};
    do_bidi_test(ctx, text.data(), text.size(), direction);
    // A line with nothing to reorder is handed back untouched, without levels.
    const bool levels_resolved =
        direction < 0 || std::any_of(cps.begin(), cps.end(), [](uint32_t cp) { return is_rtl(cp); });

    std::vector<size_t> order;
    std::string problem;
    for (size_t k = 0; k < text.size(); k++) {
        const size_t src = text[k].source_col;
        if (want.levels[src] < 0)
            continue;
        order.push_back(src);
        if (levels_resolved && ctx->level_store[k] != want.levels[src] && problem.empty())
            problem = "level of " + std::to_string(src) + " is " + std::to_string(ctx->level_store[k]) +
                      ", not " + std::to_string(want.levels[src]);
    }
    if (order != want.order)
        problem += problem.empty() ? "wrong order" : "; wrong order";
    return problem;
}

/* Counts and keeps the first few failures of a file. */
struct Tally {
    size_t passed = 0, failed = 0;
    std::vector<std::string> examples;

    void add(const std::string &problem, const std::string &line)
    {
        if (problem.empty()) {
            passed++;
            return;
        }
        failed++;
        if (examples.size() < 10)
            examples.push_back(line + "  -> " + problem);
    }

    void report(const char *file) const
    {
        for (const std::string &e : examples)
            ADD_FAILURE() << file << ": " << e;
        EXPECT_EQ(failed, 0u) << file;
        std::cout << file << ": " << passed << " cases passed, " << failed << " failed\n";
    }
};

std::ifstream openData(const std::string &name)
{
    std::ifstream in(unicode_dir + name);
    if (!in)
        ADD_FAILURE() << unicode_dir << name << " missing: install unicode-data (scripts/setup)";
    return in;
}

TEST(BidiConformance, CharacterTestFile)
{
    std::ifstream in = openData("BidiCharacterTest.txt");
    BidiContext *ctx = bidi_new_context();
    Tally tally;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = split(line, ';');
        ASSERT_EQ(f.size(), 5u) << line;
        std::vector<uint32_t> cps;
        for (const std::string &w : words(f[0]))
            cps.push_back(static_cast<uint32_t>(std::stoul(w, nullptr, 16)));
        // Field 1: 0 left-to-right, 1 right-to-left, 2 automatic.
        const int direction = f[1] == "0" ? 1 : f[1] == "1" ? -1 : 0;
        tally.add(check(ctx, cps, direction, parseExpectation(f[3], f[4])), line);
    }
    tally.report("BidiCharacterTest.txt");
    EXPECT_EQ(tally.passed, 91707u);
    bidi_free_context(ctx);
}

TEST(BidiConformance, TypeTestFile)
{
    // A character of each type, none of them a bracket or mirrored.
    using enum bidi_type;
    struct StandIn {
        const char *name;
        uint32_t cp;
        bidi_type type;
    };
    const StandIn table[] = {
        {"L", 0x0061, L},     {"R", 0x05D0, R},     {"AL", 0x0627, AL},   {"EN", 0x0030, EN},
        {"ES", 0x002B, ES},   {"ET", 0x0023, ET},   {"AN", 0x0660, AN},   {"CS", 0x002C, CS},
        {"NSM", 0x0300, NSM}, {"BN", 0x00AD, BN},   {"B", 0x2029, B},     {"S", 0x0009, S},
        {"WS", 0x0020, WS},   {"ON", 0x0021, ON},   {"LRE", 0x202A, LRE}, {"LRO", 0x202D, LRO},
        {"RLE", 0x202B, RLE}, {"RLO", 0x202E, RLO}, {"PDF", 0x202C, PDF}, {"LRI", 0x2066, LRI},
        {"RLI", 0x2067, RLI}, {"FSI", 0x2068, FSI}, {"PDI", 0x2069, PDI},
    };
    std::map<std::string, uint32_t> stand_in;
    for (const StandIn &s : table) {
        ASSERT_EQ(bidi_getType(s.cp), s.type) << s.name;
        stand_in[s.name] = s.cp;
    }

    std::ifstream in = openData("BidiTest.txt");
    BidiContext *ctx = bidi_new_context();
    Tally tally;
    std::string levels, order;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("@Levels:", 0) == 0) {
            levels = line.substr(8);
            continue;
        }
        if (line.rfind("@Reorder:", 0) == 0) {
            order = line.substr(9);
            continue;
        }
        const std::vector<std::string> f = split(line, ';');
        ASSERT_EQ(f.size(), 2u) << line;
        std::vector<uint32_t> cps;
        for (const std::string &w : words(f[0]))
            cps.push_back(stand_in.at(w));
        const Expectation want = parseExpectation(levels, order);
        // The bit set: 1 automatic, 2 left-to-right, 4 right-to-left.
        const unsigned set = static_cast<unsigned>(std::stoul(f[1], nullptr, 16));
        const std::pair<unsigned, int> directions[] = {{1, 0}, {2, 1}, {4, -1}};
        for (const auto &[bit, direction] : directions) {
            if (set & bit)
                tally.add(check(ctx, cps, direction, want),
                          line + " (direction " + std::to_string(direction) + ")");
        }
    }
    tally.report("BidiTest.txt");
    bidi_free_context(ctx);
}

} // namespace
