/*
 * What every fuzz target shares: the input read as a run of SSH strings (a 32-bit length, then
 * the bytes), the form the seed corpora are written in (seed_corpus.cpp), and a check that
 * stops the run on a broken promise.
 */
#pragma once

#include <cstdlib>
#include <functional>

#include "ssh/base/bytes.h"

namespace fuzz {

// Calls each for every complete string in data, in order, up to limit bytes each.
inline void eachString(ssh::ByteView data, const std::function<void(ssh::ByteView)> &each,
                       size_t limit = 1u << 20)
{
    ssh::Reader r(data);
    ssh::ByteView piece;
    while (r.string(piece, limit))
        each(piece);
}

// A property the library promises failed: abort so the fuzzer keeps the input.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace fuzz
