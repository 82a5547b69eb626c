// Line reading from a real file: long lines, a last line without a line feed, NUL bytes, end of file.
#include "base/fgetline.h"

#include "base/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> readAll(const std::string &contents)
{
    FILE *fp = tmpfile();
    fwrite(contents.data(), 1, contents.size(), fp);
    rewind(fp);
    std::vector<std::string> lines;
    while (char *line = fgetline(fp)) {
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
