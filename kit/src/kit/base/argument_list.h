/*
 * ArgumentList: a helper program's command line as the kit builds it, and the one way its
 * builders add a run of arguments to it.
 */
#pragma once

#include <iterator>
#include <string>
#include <vector>

namespace kit {

using ArgumentList = std::vector<std::string>;

inline void appendArguments(ArgumentList &out, ArgumentList more)
{
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

} // namespace kit
