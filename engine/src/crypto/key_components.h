/*
 * A printable breakdown of a key into named parts (text, binary data or integers), which each
 * key type's `components` operation builds for the key tools. Text and binary values are held in
 * no-move strbufs and integers as copies, so every value is wiped when the list is freed.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ptrlen.h"
#include "base/strbuf.h"
#include "crypto/mpint.h"

/* A fixed underlying type, so that a value of unknown type is representable and refused. */
enum key_component_type : int { KCT_TEXT, KCT_BINARY, KCT_MPINT };

struct key_component {
    char *name;
    key_component_type type;
    strbuf *str;     // KCT_TEXT, KCT_BINARY
    mp_number *mp;   // KCT_MPINT
};

struct key_components {
    size_t ncomponents, componentsize;
    key_component *components;
};

key_components *key_components_new();
void key_components_add_text(key_components *kc, const char *name, const char *value);
void key_components_add_text_pl(key_components *kc, const char *name, ptrlen value);
void key_components_add_binary(key_components *kc, const char *name, ptrlen value);
void key_components_add_mp(key_components *kc, const char *name, const mp_number *value);
void key_components_add_uint(key_components *kc, const char *name, uint64_t value);
/* Adds a copy of another component under a new name; one of unknown type is not copied. */
void key_components_add_copy(key_components *kc, const char *name, const key_component *source);
void key_components_free(key_components *kc);
