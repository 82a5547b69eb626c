// Line reading from a real file: long lines, a last line without a line feed, end of file.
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

TEST(Fgetline, NothingToReadGivesNull)
{
    EXPECT_TRUE(readAll("").empty());
    const auto lines = readAll("x\n");
    EXPECT_EQ(lines, std::vector<std::string>{"x\n"});
}
