/*
 * Start-up check that descriptors 0, 1 and 2 are open. A program started with one of them closed
 * would hand that number to the first descriptor it opens (a pseudo-terminal master, a log file),
 * and a stray write to "standard error" would then land there. Called first thing by main().
 */
#pragma once

namespace app {

// Opens /dev/null on each of 0-2 that is closed. False when one could not be opened.
bool ensureStandardDescriptors();

} // namespace app
