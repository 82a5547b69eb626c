/*
 * The bounded line reader of the storage files and its warning, remembered by path so that
 * repeated reads of one file warn once.
 */
#include "storage/stored_lines.h"

#include <cstring>

#include "base/fgetline.h"
#include "base/memory.h"
#include "base/strutils.h"
#include "base/tree234.h"

namespace {

constexpr char long_line_warning[] = "Ignored a line longer than 1 MiB in \"%s\"\n";
static_assert(fgetline_limit == size_t(1) << 20, "the warning names the bound");

int compare_paths(void *a, void *b)
{
    return strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

/* The paths warned about in this run (kept for the life of the process). */
tree234 *warned_paths;

void warn_once(const char *path)
{
    if (!warned_paths)
        warned_paths = newtree234(compare_paths);
    if (find234(warned_paths, const_cast<char *>(path), nullptr))
        return;
    add234(warned_paths, dupstr(path));
    nonfatal(long_line_warning, path);
}

}  // namespace

char *read_stored_line(FILE *fp, const char *path)
{
    size_t skipped = 0;
    char *line = fgetline(fp, &skipped);
    if (skipped)
        warn_once(path);
    return line;
}
