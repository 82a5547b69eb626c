/*
 * The engine's configuration store as other folders use it: Conf and its key table, and the
 * algorithm preference lists of the Cipher, KEX and HostKey keys.
 */
#pragma once

#include "conf/conf.h"
#include "conf/conf_keys.h"
#include "settings/preference_lists.h"
