/*
 * The C library's own definition of a function that a test program defines for itself to inject
 * a fault (the program's definition comes first for every caller, the code under test included).
 * Shared by the engine's and the model's system-call stand-ins.
 */
#pragma once

#include <dlfcn.h>

namespace test_support {

template <typename Function>
Function *libraryCall(const char *name)
{
    return reinterpret_cast<Function *>(::dlsym(RTLD_NEXT, name));
}

} // namespace test_support
