/*
 * tree234: a balanced 2-3-4 tree whose nodes count the elements below them. With a comparison
 * function it is a sorted set; without one, a sequence addressed by position. Every operation,
 * positional ones included, is logarithmic. Elements are the caller's; the tree owns its nodes.
 */
#pragma once

struct tree234;

/* Negative, 0 or positive as a sorts before, with or after b. Searches pass the key as a. */
typedef int (*cmpfn234)(void *a, void *b);

enum rel234 {
    REL234_EQ = 0,
    REL234_LT = 1,
    REL234_LE = 2,
    REL234_GT = 3,
    REL234_GE = 4,
};

tree234 *newtree234(cmpfn234 cmp);
void freetree234(tree234 *t);
int count234(tree234 *t);

/* Sorted trees: e, or the element already present that compares equal (e not inserted). */
void *add234(tree234 *t, void *e);
/* Unsorted trees: e inserted at index (0 to count); null for a bad index or a sorted tree. */
void *addpos234(tree234 *t, void *e, int index);
void *index234(tree234 *t, int index);

/* cmp null means the tree's own. The relation picks the nearest element on that side of e;
 * a null e is allowed only with REL234_LT (the last element) or REL234_GT (the first). */
void *find234(tree234 *t, void *e, cmpfn234 cmp);
void *findrel234(tree234 *t, void *e, cmpfn234 cmp, int relation);
void *findpos234(tree234 *t, void *e, cmpfn234 cmp, int *index);
void *findrelpos234(tree234 *t, void *e, cmpfn234 cmp, int relation, int *index);

/* Removes and returns the stored element equal to e, or the one at index; null if none. */
void *del234(tree234 *t, void *e);
void *delpos234(tree234 *t, int index);

/*
 * A binary search steered by the caller: after start, `element` is a candidate and `index` its
 * position; step with direction < 0 if the wanted place is before it, > 0 if after. When
 * `element` becomes null, `index` is the number of elements before the wanted place.
 */
struct search234_state {
    void *element;
    int index;
    int lo, hi, last; /* bounds and examined slot within the current node */
    int base; /* elements before the current node's first slot */
    void *node;
};
void search234_start(search234_state *state, tree234 *t);
void search234_step(search234_state *state, int direction);
