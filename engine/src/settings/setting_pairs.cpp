/*
 * The pairs live in a tree234 sorted by strcmp of the keys; a lookup probes with a pair that
 * holds only the key.
 */
#include "settings/setting_pairs.h"

#include <cstring>

#include "base/memory.h"
#include "base/tree234.h"

struct setting_pairs {
    tree234 *tree;
};

namespace {

struct Pair {
    char *key;
    char *value;
};

int keycmp(void *a, void *b)
{
    return strcmp(static_cast<Pair *>(a)->key, static_cast<Pair *>(b)->key);
}

void free_pair(Pair *pair)
{
    sfree(pair->key);
    burnstr(pair->value);
    sfree(pair);
}

}  // namespace

setting_pairs *setting_pairs_new()
{
    setting_pairs *pairs = snew(setting_pairs);
    pairs->tree = newtree234(keycmp);
    return pairs;
}

void setting_pairs_free(setting_pairs *pairs)
{
    while (auto *pair = static_cast<Pair *>(delpos234(pairs->tree, 0)))
        free_pair(pair);
    freetree234(pairs->tree);
    sfree(pairs);
}

void setting_pairs_put(setting_pairs *pairs, ptrlen key, ptrlen value, PairClash clash)
{
    Pair *pair = snew(Pair);
    pair->key = mkstr(key);
    pair->value = mkstr(value);
    if (clash == PairClash::ReplaceEarlier)
        if (auto *old = static_cast<Pair *>(del234(pairs->tree, pair)))
            free_pair(old);
    if (add234(pairs->tree, pair) != pair)
        free_pair(pair);
}

const char *setting_pairs_get(const setting_pairs *pairs, const char *key)
{
    Pair probe = {const_cast<char *>(key), nullptr};
    const auto *pair = static_cast<Pair *>(find234(pairs->tree, &probe, nullptr));
    return pair ? pair->value : nullptr;
}
