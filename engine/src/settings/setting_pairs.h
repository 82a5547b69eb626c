/*
 * A set of key=value text pairs ordered by the bytes of the keys (tree234), with exact-key
 * lookup: the settings read from a session's file (storage/session_settings) and the resource
 * list (settings/resource_list). Values are wiped when freed, as settings may hold passwords.
 */
#pragma once

#include "base/ptrlen.h"

struct setting_pairs;

setting_pairs *setting_pairs_new();
void setting_pairs_free(setting_pairs *pairs);

enum class PairClash { KeepFirst, ReplaceEarlier };
/* Adds a copy of key and value; what happens to an existing key is chosen by clash. */
void setting_pairs_put(setting_pairs *pairs, ptrlen key, ptrlen value, PairClash clash);
/* The value under exactly key, or null; owned by the set. */
const char *setting_pairs_get(const setting_pairs *pairs, const char *key);
