/*
 * The helper storage as other folders use it: item paths, session settings, the host-key trust
 * file, authority records and the random seed, and the user name behind the per-user paths.
 */
#pragma once

#include "platform/user.h"
#include "storage/storage.h"
