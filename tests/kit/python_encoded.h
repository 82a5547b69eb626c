/*
 * Text encoded by python3's codecs, for fixtures whose bytes must not come from the code under
 * test. Kit tests only: the script lives in the kit fixtures.
 */
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "kit_test_support.h"
#include "../shared/test_paths.h"

namespace kit_test {

// `text` (UTF-8) in python3's codec `codec`, led by its byte-order mark when `bom`: bytes that do
// not come from the code under test (fixtures/encode_text.py).
inline std::string pythonEncoded(const std::string &text, const std::string &codec, bool bom = false)
{
    TemporaryFolder folder;
    writeFile(folder / "in", text);
    const std::string command = "/usr/bin/python3 '" + test_support::testData() + "/encode_text.py' " +
                                codec + (bom ? " bom" : "") + " < '" + (folder / "in").string() + "' > '" +
                                (folder / "out").string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
    return readFile(folder / "out");
}

} // namespace kit_test
