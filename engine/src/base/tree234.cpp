/*
 * The counted 2-3-4 tree. Insertion descends to a leaf and splits overflowing nodes on the way
 * back up; deletion enlarges every one-element node before descending into it, so the element
 * is always removed from a leaf. Relative searches run on the caller-steered binary search.
 */
#include "base/tree234.h"

#include "base/memory.h"

namespace
{

struct node234 {
    node234 *parent;
    node234 *kids[4];
    int counts[4]; /* elements in the subtree under each child */
    void *elems[3];
};

node234 *new_node()
{
    node234 *n = snew(node234);
    *n = node234{};
    return n;
}

int elemcount(const node234 *n) { return n->elems[2] ? 3 : n->elems[1] ? 2 : n->elems[0] ? 1 : 0; }

bool is_leaf(const node234 *n) { return n->kids[0] == nullptr; }

int nodecount(const node234 *n)
{
    if (!n)
        return 0;
    int total = elemcount(n);
    for (int count : n->counts)
        total += count;
    return total;
}

void set_kid(node234 *n, int i, node234 *kid)
{
    n->kids[i] = kid;
    n->counts[i] = nodecount(kid);
    if (kid)
        kid->parent = n;
}

int kid_index(const node234 *parent, const node234 *kid)
{
    int i = 0;
    while (parent->kids[i] != kid)
        i++;
    return i;
}

void recount_upwards(node234 *n)
{
    for (; n->parent; n = n->parent)
        n->parent->counts[kid_index(n->parent, n)] = nodecount(n);
}

void free_nodes(node234 *n)
{
    if (!n)
        return;
    for (node234 *kid : n->kids)
        free_nodes(kid);
    sfree(n);
}

}  // namespace

struct tree234 {
    node234 *root;
    cmpfn234 cmp;
};

namespace
{

/* Puts e, with subtrees left and right, in slot ki of n in place of child ki; a node that
 * reaches four elements splits and passes its third element up to its parent. */
void insert_in_node(tree234 *t, node234 *n, int ki, node234 *left, void *e, node234 *right)
{
    for (;;) {
        const int nelems = elemcount(n);
        if (nelems < 3) {
            for (int i = nelems; i > ki; i--)
                n->elems[i] = n->elems[i - 1];
            for (int i = nelems + 1; i > ki + 1; i--) {
                n->kids[i] = n->kids[i - 1];
                n->counts[i] = n->counts[i - 1];
            }
            n->elems[ki] = e;
            set_kid(n, ki, left);
            set_kid(n, ki + 1, right);
            recount_upwards(n);
            return;
        }

        void *elems[4];
        node234 *kids[5];
        for (int i = 0, j = 0; i < 4; i++)
            elems[i] = i == ki ? e : n->elems[j++];
        for (int i = 0, j = 0; i < 5; i++) {
            if (i == ki)
                kids[i] = left;
            else if (i == ki + 1)
                kids[i] = right, j++;
            else
                kids[i] = n->kids[j++];
        }

        node234 *lnode = new_node();
        lnode->elems[0] = elems[0];
        lnode->elems[1] = elems[1];
        for (int i = 0; i < 3; i++)
            set_kid(lnode, i, kids[i]);
        *n = node234{n->parent, {}, {}, {elems[3], nullptr, nullptr}};
        set_kid(n, 0, kids[3]);
        set_kid(n, 1, kids[4]);

        void *up = elems[2];
        if (!n->parent) {
            node234 *root = new_node();
            root->elems[0] = up;
            set_kid(root, 0, lnode);
            set_kid(root, 1, n);
            t->root = root;
            return;
        }
        ki = kid_index(n->parent, n);
        left = lnode;
        e = up;
        right = n;
        n = n->parent;
    }
}

/* index < 0: sorted insertion by t->cmp; otherwise the position wanted in an unsorted tree. */
void *add_internal(tree234 *t, void *e, int index)
{
    kx_assert(e != nullptr);
    if (!t->root) {
        t->root = new_node();
        t->root->elems[0] = e;
        return e;
    }
    node234 *n = t->root;
    for (;;) {
        const int nelems = elemcount(n);
        int ki = 0;
        if (index >= 0) {
            while (index > n->counts[ki]) {
                index -= n->counts[ki] + 1;
                if (++ki > nelems)
                    return nullptr;
            }
        } else {
            for (; ki < nelems; ki++) {
                const int c = t->cmp(e, n->elems[ki]);
                if (c == 0)
                    return n->elems[ki];
                if (c < 0)
                    break;
            }
        }
        if (is_leaf(n)) {
            insert_in_node(t, n, ki, nullptr, e, nullptr);
            return e;
        }
        n = n->kids[ki];
    }
}

/* Joins child ki, element ki and child ki+1 of n into child ki, which is returned. A root
 * left empty is replaced by the merged node. */
node234 *merge_kids(tree234 *t, node234 *n, int ki)
{
    node234 *left = n->kids[ki], *right = n->kids[ki + 1];
    const int lcount = elemcount(left), rcount = elemcount(right);
    left->elems[lcount] = n->elems[ki];
    for (int i = 0; i < rcount; i++)
        left->elems[lcount + 1 + i] = right->elems[i];
    for (int i = 0; i <= rcount; i++)
        set_kid(left, lcount + 1 + i, right->kids[i]);
    sfree(right);

    const int nelems = elemcount(n);
    for (int i = ki; i < nelems - 1; i++)
        n->elems[i] = n->elems[i + 1];
    n->elems[nelems - 1] = nullptr;
    for (int i = ki + 1; i < nelems; i++) {
        n->kids[i] = n->kids[i + 1];
        n->counts[i] = n->counts[i + 1];
    }
    n->kids[nelems] = nullptr;
    n->counts[nelems] = 0;
    n->counts[ki] = nodecount(left);

    if (nelems == 1) {  // only the root can be left empty
        t->root = left;
        left->parent = nullptr;
        sfree(n);
    }
    return left;
}

/* Moves the last element of child ki-1 through the parent into the front of child ki. */
void rotate_from_left(node234 *n, int ki)
{
    node234 *kid = n->kids[ki], *sib = n->kids[ki - 1];
    const int scount = elemcount(sib), kcount = elemcount(kid);
    for (int i = kcount; i > 0; i--)
        kid->elems[i] = kid->elems[i - 1];
    for (int i = kcount + 1; i > 0; i--) {
        kid->kids[i] = kid->kids[i - 1];
        kid->counts[i] = kid->counts[i - 1];
    }
    kid->elems[0] = n->elems[ki - 1];
    set_kid(kid, 0, sib->kids[scount]);
    n->elems[ki - 1] = sib->elems[scount - 1];
    sib->elems[scount - 1] = nullptr;
    sib->kids[scount] = nullptr;
    sib->counts[scount] = 0;
    n->counts[ki - 1] = nodecount(sib);
    n->counts[ki] = nodecount(kid);
}

/* Moves the first element of child ki+1 through the parent onto the end of child ki. */
void rotate_from_right(node234 *n, int ki)
{
    node234 *kid = n->kids[ki], *sib = n->kids[ki + 1];
    const int scount = elemcount(sib), kcount = elemcount(kid);
    kid->elems[kcount] = n->elems[ki];
    set_kid(kid, kcount + 1, sib->kids[0]);
    n->elems[ki] = sib->elems[0];
    for (int i = 0; i < scount - 1; i++)
        sib->elems[i] = sib->elems[i + 1];
    sib->elems[scount - 1] = nullptr;
    for (int i = 0; i < scount; i++) {
        sib->kids[i] = sib->kids[i + 1];
        sib->counts[i] = sib->counts[i + 1];
    }
    sib->kids[scount] = nullptr;
    sib->counts[scount] = 0;
    n->counts[ki] = nodecount(kid);
    n->counts[ki + 1] = nodecount(sib);
}

/* Makes child ki of n hold at least two elements before the deletion descends into it;
 * *index (a position within that child's subtree) and the returned child follow the moves. */
node234 *enlarge_kid(tree234 *t, node234 *n, int ki, int *index)
{
    const int nelems = elemcount(n);
    node234 *lsib = ki > 0 ? n->kids[ki - 1] : nullptr;
    node234 *rsib = ki < nelems ? n->kids[ki + 1] : nullptr;
    if (lsib && elemcount(lsib) >= 2) {
        rotate_from_left(n, ki);
        *index += 1 + nodecount(n->kids[ki]->kids[0]);
        return n->kids[ki];
    }
    if (rsib && elemcount(rsib) >= 2) {
        rotate_from_right(n, ki);
        return n->kids[ki];
    }
    if (lsib) {
        *index += nodecount(lsib) + 1;
        return merge_kids(t, n, ki - 1);
    }
    return merge_kids(t, n, ki);
}

void *delpos_internal(tree234 *t, int index)
{
    node234 *n = t->root;
    void *found = nullptr;  // the element asked for, once it has been replaced from below
    void **hole = nullptr;  // where the predecessor or successor removed from a leaf goes

    for (;;) {
        const int nelems = elemcount(n);
        int ki = 0;
        bool here = false;
        for (;; ki++) {
            if (index < n->counts[ki])
                break;
            index -= n->counts[ki];
            if (index == 0) {
                here = true;
                break;
            }
            index--;
        }

        if (here && is_leaf(n)) {
            void *removed = n->elems[ki];
            for (int i = ki; i < nelems - 1; i++)
                n->elems[i] = n->elems[i + 1];
            n->elems[nelems - 1] = nullptr;
            if (nelems == 1) {  // the tree's only element
                sfree(n);
                t->root = nullptr;
            } else {
                recount_upwards(n);
            }
            if (hole) {
                *hole = removed;
                return found;
            }
            return removed;
        }

        if (here) {
            node234 *left = n->kids[ki], *right = n->kids[ki + 1];
            if (elemcount(left) >= 2) {
                found = n->elems[ki];
                hole = &n->elems[ki];
                index = nodecount(left) - 1;
                n = left;
            } else if (elemcount(right) >= 2) {
                found = n->elems[ki];
                hole = &n->elems[ki];
                index = 0;
                n = right;
            } else {
                index = nodecount(left);
                n = merge_kids(t, n, ki);
            }
            continue;
        }

        node234 *kid = n->kids[ki];
        if (elemcount(kid) == 1)
            kid = enlarge_kid(t, n, ki, &index);
        n = kid;
    }
}

void search_settle(search234_state *state)
{
    auto *n = static_cast<node234 *>(state->node);
    if (state->lo > state->hi) {
        for (int i = 0; i < state->lo; i++)
            state->base += n->counts[i] + 1;
        n = n->kids[state->lo];
        state->node = n;
        if (!n) {
            state->element = nullptr;
            state->index = state->base;
            return;
        }
        state->lo = 0;
        state->hi = elemcount(n) - 1;
    }
    state->last = (state->lo + state->hi) / 2;
    state->element = n->elems[state->last];
    state->index = state->base + state->last;
    for (int i = 0; i <= state->last; i++)
        state->index += n->counts[i];
}

}  // namespace

tree234 *newtree234(cmpfn234 cmp)
{
    tree234 *t = snew(tree234);
    t->root = nullptr;
    t->cmp = cmp;
    return t;
}

void freetree234(tree234 *t)
{
    free_nodes(t->root);
    sfree(t);
}

int count234(tree234 *t) { return nodecount(t->root); }

void *add234(tree234 *t, void *e)
{
    if (!t->cmp)
        return nullptr;
    return add_internal(t, e, -1);
}

void *addpos234(tree234 *t, void *e, int index)
{
    if (t->cmp || index < 0 || index > count234(t))
        return nullptr;
    return add_internal(t, e, index);
}

void *index234(tree234 *t, int index)
{
    if (index < 0 || index >= count234(t))
        return nullptr;
    node234 *n = t->root;
    for (;;) {
        for (int ki = 0;; ki++) {
            if (index < n->counts[ki]) {
                n = n->kids[ki];
                break;
            }
            index -= n->counts[ki];
            if (index == 0)
                return n->elems[ki];
            index--;
        }
    }
}

void search234_start(search234_state *state, tree234 *t)
{
    state->node = t->root;
    state->base = 0;
    if (!t->root) {
        state->element = nullptr;
        state->index = 0;
        return;
    }
    state->lo = 0;
    state->hi = elemcount(t->root) - 1;
    search_settle(state);
}

void search234_step(search234_state *state, int direction)
{
    kx_assert(direction);
    if (direction < 0)
        state->hi = state->last - 1;
    else
        state->lo = state->last + 1;
    search_settle(state);
}

void *findrelpos234(tree234 *t, void *e, cmpfn234 cmp, int relation, int *index)
{
    const bool equal_permitted = relation != REL234_LT && relation != REL234_GT;
    kx_assert(!(equal_permitted && !e));
    if (!cmp)
        cmp = t->cmp;
    kx_assert(!e || cmp);

    search234_state state;
    search234_start(&state, t);
    while (state.element) {
        int c = e ? cmp(e, state.element) : relation == REL234_LT ? 1 : -1;
        if (c == 0) {
            if (equal_permitted) {
                if (index)
                    *index = state.index;
                return state.element;
            }
            // An equal element lies before the wanted place for GT and after it for LT.
            c = relation == REL234_GT ? 1 : -1;
        }
        search234_step(&state, c);
    }

    if (relation == REL234_EQ)
        return nullptr;
    const int pos = relation == REL234_LT || relation == REL234_LE ? state.index - 1 : state.index;
    void *result = index234(t, pos);
    if (result && index)
        *index = pos;
    return result;
}

void *findrel234(tree234 *t, void *e, cmpfn234 cmp, int relation)
{
    return findrelpos234(t, e, cmp, relation, nullptr);
}

void *findpos234(tree234 *t, void *e, cmpfn234 cmp, int *index)
{
    return findrelpos234(t, e, cmp, REL234_EQ, index);
}

void *find234(tree234 *t, void *e, cmpfn234 cmp)
{
    return findrelpos234(t, e, cmp, REL234_EQ, nullptr);
}

void *del234(tree234 *t, void *e)
{
    int index;
    if (!t->cmp || !findrelpos234(t, e, nullptr, REL234_EQ, &index))
        return nullptr;
    return delpos_internal(t, index);
}

void *delpos234(tree234 *t, int index)
{
    if (index < 0 || index >= count234(t))
        return nullptr;
    return delpos_internal(t, index);
}
