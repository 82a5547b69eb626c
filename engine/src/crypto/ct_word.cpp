/*
 * The invariant check of ct_word.h, kept out of line so that the constant-time check under valgrind
 * can allow this one branch by name and no other.
 */
#include "crypto/ct_word.h"

#include "base/memory.h"

void ct_assert_clear(BignumInt failed, const char *condition)
{
    if (failed)
        modalfatalbox("assertion failed: %s", condition);
}
