/*
 * The growable list of named key components: every add copies its name and value, and freeing
 * wipes text and binary values (no-move strbufs) and integers (mp_free wipes).
 */
#include "crypto/key_components.h"

#include "base/memory.h"
#include "base/strutils.h"

namespace {

key_component *add_component(key_components *kc, const char *name, key_component_type type)
{
    sgrowarray(kc->components, kc->componentsize, kc->ncomponents);
    key_component *comp = &kc->components[kc->ncomponents++];
    comp->name = dupstr(name);
    comp->type = type;
    comp->str = nullptr;
    comp->mp = nullptr;
    return comp;
}

void add_bytes(key_components *kc, const char *name, key_component_type type, ptrlen value)
{
    key_component *comp = add_component(kc, name, type);
    comp->str = strbuf_new_nm();
    put_datapl(comp->str, value);
}

}  // namespace

key_components *key_components_new()
{
    key_components *kc = snew(key_components);
    kc->ncomponents = kc->componentsize = 0;
    kc->components = nullptr;
    return kc;
}

void key_components_add_text(key_components *kc, const char *name, const char *value)
{
    add_bytes(kc, name, KCT_TEXT, ptrlen_from_asciz(value));
}

void key_components_add_text_pl(key_components *kc, const char *name, ptrlen value)
{
    add_bytes(kc, name, KCT_TEXT, value);
}

void key_components_add_binary(key_components *kc, const char *name, ptrlen value)
{
    add_bytes(kc, name, KCT_BINARY, value);
}

void key_components_add_mp(key_components *kc, const char *name, const mp_number *value)
{
    add_component(kc, name, KCT_MPINT)->mp = mp_copy(value);
}

void key_components_add_uint(key_components *kc, const char *name, uint64_t value)
{
    add_component(kc, name, KCT_MPINT)->mp = mp_from_integer(value);
}

void key_components_add_copy(key_components *kc, const char *name, const key_component *source)
{
    switch (source->type) {
    case KCT_TEXT:
    case KCT_BINARY:
        add_bytes(kc, name, source->type, ptrlen_from_strbuf(source->str));
        break;
    case KCT_MPINT:
        key_components_add_mp(kc, name, source->mp);
        break;
    }
}

void key_components_free(key_components *kc)
{
    for (size_t i = 0; i < kc->ncomponents; i++) {
        key_component *comp = &kc->components[i];
        sfree(comp->name);
        switch (comp->type) {
        case KCT_TEXT:
        case KCT_BINARY:
            strbuf_free(comp->str);
            break;
        case KCT_MPINT:
            mp_free(comp->mp);
            break;
        default:
            modalfatalbox("bad key component type");
        }
    }
    sfree(kc->components);
    sfree(kc);
}
