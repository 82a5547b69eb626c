/*
 * The words of one console line: split at spaces and tabs; a double-quoted part keeps its
 * spaces and may hold \" and \\ for a quote and a backslash; elsewhere a backslash is an
 * ordinary character, so local names with backslashes need no quoting.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lurne {

// The words, or nothing when a quote is left open.
std::optional<std::vector<std::string>> commandWords(const std::string &line);

} // namespace lurne
