// hash.cpp: string-keyed tables with separate chaining and a procedure pair
// that decides how values are taken in and let go.
#include "lx_internal.h"
#include "util/util_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A table may be given far more keys than buckets (a configuration file of
// half a million lines still has its 101 buckets, whose chains then fix the
// enumeration order). Once the chains grow long the table keeps, beside
// them, an open-addressed index of its entries, so that finding a key stays
// quick; the chains and their order are untouched by it.
struct HashIndex {
    HashEntry **slots;    // entries, null for a free slot
    unsigned int *hashes; // the full hash of each slot's key
    size_t mask;          // slots - 1, a power of two minus one
};

namespace {

// The index appears once the table holds this many entries per bucket, and
// is kept at most half full.
constexpr int kIndexPerBucket = 4;
constexpr size_t kIndexMinSlots = 64;

// The caller's order for the entries being sorted; qsort's comparison has no
// user data, so the enumeration keeps it here while it sorts.
HashCompareProc sort_compare = nullptr;

int compare_entries(const void *a, const void *b) {
    const HashEntry *ea = *static_cast<HashEntry *const *>(a);
    const HashEntry *eb = *static_cast<HashEntry *const *>(b);
    return sort_compare(ea->key, ea->value, eb->key, eb->value);
}

// The slot where an index probe for hash h starts; the bits are mixed so
// that keys differing only in their first bytes spread too.
size_t first_slot(const HashIndex *ix, unsigned int h) {
    return static_cast<size_t>((h * 2654435761u) ^ (h >> 15)) & ix->mask;
}

// The index slot holding key, or the free slot where it would go.
size_t index_slot(const HashIndex *ix, const char *key, unsigned int h) {
    size_t i = first_slot(ix, h);
    while (ix->slots[i] && (ix->hashes[i] != h || strcmp(ix->slots[i]->key, key) != 0))
        i = (i + 1) & ix->mask;
    return i;
}

void index_put(HashIndex *ix, HashEntry *e, unsigned int h) {
    size_t i = index_slot(ix, e->key, h);
    ix->slots[i] = e;
    ix->hashes[i] = h;
}

void index_free(HashTable *t) {
    if (!t->index)
        return;
    lx_free(t->index->slots);
    lx_free(t->index->hashes);
    lx_free(t->index);
    t->index = nullptr;
}

// Builds the index afresh with room for twice the entries (or the first
// time, once the chains have grown long enough to need it).
void index_grow(HashTable *t) {
    size_t want = static_cast<size_t>(t->count) * 2;
    if (t->index ? want <= t->index->mask + 1
                 : t->count < static_cast<long long>(t->size) * kIndexPerBucket)
        return;
    size_t n = kIndexMinSlots;
    while (n < want * 2)
        n *= 2;
    index_free(t);
    HashIndex *ix = static_cast<HashIndex *>(lx_malloc(sizeof(HashIndex)));
    ix->slots = static_cast<HashEntry **>(lx_malloc(n * sizeof(HashEntry *)));
    ix->hashes = static_cast<unsigned int *>(lx_malloc(n * sizeof(unsigned int)));
    memset(ix->slots, 0, n * sizeof(HashEntry *));
    ix->mask = n - 1;
    t->index = ix;
    for (int b = 0; b < t->size; b++)
        for (HashEntry *e = t->items[b]; e; e = e->next)
            index_put(ix, e, lx_hash_key(e->key));
}

// Removes an entry from the index, moving later entries of its probe run
// back so that every probe still finds them.
void index_remove(HashIndex *ix, const char *key, unsigned int h) {
    size_t hole = index_slot(ix, key, h);
    if (!ix->slots[hole])
        return;
    ix->slots[hole] = nullptr;
    for (size_t i = (hole + 1) & ix->mask; ix->slots[i]; i = (i + 1) & ix->mask) {
        size_t home = first_slot(ix, ix->hashes[i]);
        // The entry may fill the hole unless its home lies cyclically in
        // (hole, i].
        if (((i - home) & ix->mask) >= ((i - hole) & ix->mask)) {
            ix->slots[hole] = ix->slots[i];
            ix->hashes[hole] = ix->hashes[i];
            ix->slots[i] = nullptr;
            hole = i;
        }
    }
}

HashEntry *find_entry(HashTable *t, const char *key, unsigned int h) {
    if (t->index)
        return t->index->slots[index_slot(t->index, key, h)];
    HashEntry *e = t->items[h % static_cast<unsigned int>(t->size)];
    while (e && strcmp(e->key, key) != 0)
        e = e->next;
    return e;
}

HashEntry **find_link(HashTable *t, const char *key, unsigned int h) {
    HashEntry **link = &t->items[h % static_cast<unsigned int>(t->size)];
    while (*link && strcmp((*link)->key, key) != 0)
        link = &(*link)->next;
    return link;
}

void free_entry(HashTable *t, HashEntry *e) {
    lx_free(e->key);
    t->delproc(e->value);
    lx_free(e);
}

} // namespace

extern "C" unsigned int lx_hash_key(const char *key) {
    unsigned int h = 0;
    for (const char *p = key; p && *p; p++)
        h = h * 63u + static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(*p)));
    return h;
}

extern "C" void *def_addproc(void *value) { return value; }

extern "C" void def_delproc(void *) {}

extern "C" void *str_addproc(void *value) {
    return value ? lx_strdup(static_cast<const char *>(value)) : nullptr;
}

extern "C" void str_delproc(void *value) { lx_free(value); }

extern "C" HashTable *vhash_new(int size, HashAddProc addproc, HashDelProc delproc) {
    if (size < 1)
        size = 1; // a table without buckets could hold nothing
    HashTable *t = static_cast<HashTable *>(lx_malloc(sizeof(HashTable)));
    t->size = size;
    t->count = 0;
    t->addproc = addproc ? addproc : def_addproc;
    t->delproc = delproc ? delproc : def_delproc;
    t->items = static_cast<HashEntry **>(
        lx_malloc(sizeof(HashEntry *) * static_cast<size_t>(size)));
    memset(t->items, 0, sizeof(HashEntry *) * static_cast<size_t>(size));
    t->index = nullptr;
    return t;
}

extern "C" HashTable *hash_new(int size) { return vhash_new(size, str_addproc, str_delproc); }

extern "C" int vhash_add(HashTable *t, const char *key, void *value) {
    if (!t || !key)
        return 0;
    unsigned int h = lx_hash_key(key);
    if (HashEntry *e = find_entry(t, key, h)) {
        if (e->value != value) {
            // The new value may point into the old one (a string built from
            // what is stored), so it is taken in before the old one goes.
            void *old = e->value;
            e->value = t->addproc(value);
            t->delproc(old);
        }
        return 0;
    }
    HashEntry *e = static_cast<HashEntry *>(lx_malloc(sizeof(HashEntry)));
    e->key = lx_strdup(key);
    e->value = t->addproc(value);
    unsigned int bucket = h % static_cast<unsigned int>(t->size);
    e->next = t->items[bucket];
    t->items[bucket] = e;
    t->count++;
    if (t->index)
        index_put(t->index, e, h);
    index_grow(t);
    return 1;
}

extern "C" int hash_add(HashTable *t, const char *key, const void *value) {
    return vhash_add(t, key, const_cast<void *>(value));
}

extern "C" void *vhash_find(HashTable *t, const char *key) {
    if (!t || !key)
        return nullptr;
    HashEntry *e = find_entry(t, key, lx_hash_key(key));
    return e ? e->value : nullptr;
}

extern "C" void *hash_find(HashTable *t, const char *key) { return vhash_find(t, key); }

extern "C" int vhash_delete(HashTable *t, const char *key) {
    if (!t || !key)
        return 0;
    unsigned int h = lx_hash_key(key);
    if (t->index && !find_entry(t, key, h))
        return 0;
    HashEntry **link = find_link(t, key, h);
    HashEntry *e = *link;
    if (!e)
        return 0;
    *link = e->next;
    if (t->index)
        index_remove(t->index, key, h);
    free_entry(t, e);
    t->count--;
    return 1;
}

extern "C" int hash_delete(HashTable *t, const char *key) { return vhash_delete(t, key); }

extern "C" int hash_count(HashTable *t) { return t ? t->count : 0; }

extern "C" void hash_clear(HashTable *t) {
    if (!t)
        return;
    for (int i = 0; i < t->size; i++) {
        HashEntry *e = t->items[i];
        t->items[i] = nullptr;
        while (e) {
            HashEntry *next = e->next;
            free_entry(t, e);
            e = next;
        }
    }
    t->count = 0;
    index_free(t);
}

extern "C" void hash_destroy(HashTable *t) {
    if (!t)
        return;
    hash_clear(t);
    lx_free(t->items);
    lx_free(t);
}

extern "C" void hash_enumerate(HashTable *t, HashCompareProc compare, HashEnumProc callback,
                               void *data) {
    if (!t || !callback || t->count <= 0)
        return;
    HashEntry **list = static_cast<HashEntry **>(
        lx_malloc(sizeof(HashEntry *) * static_cast<size_t>(t->count)));
    int n = 0;
    for (int i = 0; i < t->size; i++) {
        for (HashEntry *e = t->items[i]; e; e = e->next) {
            if (n >= t->count) {
                fprintf(stderr, "hash_enumerate: n exceeds itemcount\n");
                break;
            }
            list[n++] = e;
        }
    }
    if (compare && n > 1) {
        HashCompareProc saved = sort_compare;
        sort_compare = compare;
        qsort(list, static_cast<size_t>(n), sizeof(HashEntry *), compare_entries);
        sort_compare = saved;
    }
    for (int i = 0; i < n; i++)
        if (callback(list[i]->key, list[i]->value, data) != 0)
            break;
    lx_free(list);
}
