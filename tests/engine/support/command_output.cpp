#include "command_output.h"

#include <cstdio>
#include <cstdlib>

std::string command_output(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    pclose(p);
    return out;
}

bool program_installed(const std::string &name)
{
    return system(("command -v " + name + " >/dev/null").c_str()) == 0;
}
