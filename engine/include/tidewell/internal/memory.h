/*
 * The engine's allocation and string units as other folders use them: the one allocator and its
 * wiping (every block handed to or taken from the engine goes through it), strbuf, and the
 * string builders.
 */
#pragma once

#include "base/memory.h"
#include "base/strbuf.h"
#include "base/strutils.h"
