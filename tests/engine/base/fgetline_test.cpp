// Line reading from a real file: long lines, a last line without a line feed, NUL bytes, end of
// file, and lines past the bound passed over and counted.
#include "base/fgetline.h"

#include "base/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> readAll(const std::string &contents, size_t *skipped = nullptr)
{
    FILE *fp = tmpfile();
    fwrite(contents.data(), 1, contents.size(), fp);
    rewind(fp);
    std::vector<std::string> lines;
    while (char *line = fgetline(fp, skipped)) {
        lines.emplace_back(line);
        sfree(line);
    }
    fclose(fp);
    return lines;
}

} // namespace

TEST(Fgetline, LinesOfAnyLengthAndAnUnterminatedLastLine)
{
    const std::string long_line(2000, 'L');
    const std::string longer(70000, 'M');
    const auto lines = readAll("one\n\n" + long_line + "\n" + longer + "\nlast");
    const std::vector<std::string> expected = {"one\n", "\n", long_line + "\n", longer + "\n", "last"};
    EXPECT_EQ(lines, expected);
}

// A NUL ends the string a caller reads, not the line: the next line is never joined on at it.
TEST(Fgetline, NulBytesKeepLinesApart)
{
    const std::string nulInLine("ab\0cd\nef\n", 9);
    EXPECT_EQ(readAll(nulInLine), (std::vector<std::string>{"ab", "ef\n"}));
    const std::string nulInLongLine = std::string(600, 'x') + std::string(1, '\0') + "rest\nnext";
    EXPECT_EQ(readAll(nulInLongLine), (std::vector<std::string>{std::string(600, 'x'), "next"}));
}

TEST(Fgetline, NothingToReadGivesNull)
{
    EXPECT_TRUE(readAll("").empty());
    const auto lines = readAll("x\n");
    EXPECT_EQ(lines, std::vector<std::string>{"x\n"});
}

TEST(Fgetline, ALineAtTheBoundIsKeptAndALongerOneIsPassedOver)
{
    const std::string atBound(fgetline_limit, 'B');
    const std::string over(fgetline_limit + 1, 'O');
    struct Case {
        std::string contents;
        std::vector<std::string> lines;
        size_t skipped;
    };
    const Case cases[] = {
        {atBound + "\nnext\n", {atBound + "\n", "next\n"}, 0},
        {atBound, {atBound}, 0},
        {"first\n" + over + "\nnext\n", {"first\n", "next\n"}, 1},
        {over + "\n" + over + over + "\n\nlast", {"\n", "last"}, 2},
        {"first\n" + over, {"first\n"}, 1},
        {std::string(fgetline_limit, '\0') + "x\nnext", {"next"}, 1}, // NUL bytes count as bytes
        {over + std::string(20000, '\0') + "y\nnext", {"next"}, 1}, // and never end the line passed over
    };
    for (const Case &c : cases) {
        size_t skipped = 0;
        const std::vector<std::string> lines = readAll(c.contents, &skipped);
        EXPECT_EQ(lines, c.lines) << c.contents.substr(0, 20) << " (" << c.contents.size() << " bytes)";
        EXPECT_EQ(skipped, c.skipped) << c.contents.size();
    }
    EXPECT_EQ(readAll("a\n" + over + "\nb"), (std::vector<std::string>{"a\n", "b"})); // no count asked
}
