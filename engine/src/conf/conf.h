/*
 * Conf, the engine's typed configuration store: entries keyed by configuration key and subkey,
 * kept in a counted tree (containers/tree234.h) and checked against the key table of
 * conf/conf_keys.h. Getters return pointers into the store, valid until that entry is replaced
 * or the store is cleared or freed.
 */
#pragma once

#include "conf/conf_keys.h"

#include <cstdint>

struct Conf;
struct Filename;
struct FontSpec;
struct BinarySink;
struct BinarySource;

Conf *conf_new();
void conf_free(Conf *conf);
Conf *conf_copy(Conf *conf);
void conf_copy_into(Conf *dest, Conf *src);

/* A number no other store and no earlier state of this one has had: it changes with every
 * change to the store, so a reader may keep a value read while it stays the same. */
uint64_t conf_revision(const Conf *conf);

/* Getters: the key must have the asked-for types and an entry. */
bool conf_get_bool(Conf *conf, ConfKey key);
int conf_get_int(Conf *conf, ConfKey key);
int conf_get_int_int(Conf *conf, ConfKey key, int subkey);
const char *conf_get_str(Conf *conf, ConfKey key);
const char *conf_get_utf8(Conf *conf, ConfKey key);
const char *conf_get_str_ambi(Conf *conf, ConfKey key, bool *utf8);
const Filename *conf_get_filename(Conf *conf, ConfKey key);
const FontSpec *conf_get_fontspec(Conf *conf, ConfKey key);

/* Text-to-text maps: absence is reported with null. */
const char *conf_get_str_str_opt(Conf *conf, ConfKey key, const char *subkey);
const char *conf_get_str_str(Conf *conf, ConfKey key, const char *subkey);
const char *conf_get_str_strs(Conf *conf, ConfKey key, const char *subkey_in,
                              const char **subkey_out);
const char *conf_get_str_nthstrkey(Conf *conf, ConfKey key, int n);

/* Setters replace any entry with the same key and subkey. */
void conf_set_bool(Conf *conf, ConfKey key, bool value);
void conf_set_int(Conf *conf, ConfKey key, int value);
void conf_set_int_int(Conf *conf, ConfKey key, int subkey, int value);
bool conf_try_set_str(Conf *conf, ConfKey key, const char *value);
void conf_set_str(Conf *conf, ConfKey key, const char *value);
bool conf_try_set_utf8(Conf *conf, ConfKey key, const char *value);
void conf_set_utf8(Conf *conf, ConfKey key, const char *value);
void conf_set_str_str(Conf *conf, ConfKey key, const char *subkey, const char *value);
void conf_del_str_str(Conf *conf, ConfKey key, const char *subkey);
void conf_set_filename(Conf *conf, ConfKey key, const Filename *value);
void conf_set_fontspec(Conf *conf, ConfKey key, const FontSpec *value);

/* SerialLine for serial sessions (Protocol 5), HostName otherwise. */
const char *conf_dest(Conf *conf);
bool conf_launchable(Conf *conf);

/* The byte-stream form of a whole store; reading keeps what it added before a failure. */
void conf_serialise(BinarySink *bs, Conf *conf);
bool conf_deserialise(Conf *conf, BinarySource *src);
