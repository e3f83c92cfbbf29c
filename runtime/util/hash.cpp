// hash.cpp: string-keyed tables with separate chaining and a procedure pair
// that decides how values are taken in and let go.
#include "lx_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The caller's order for the entries being sorted; qsort's comparison has no
// user data, so the enumeration keeps it here while it sorts.
HashCompareProc sort_compare = nullptr;

int compare_entries(const void *a, const void *b) {
    const HashEntry *ea = *static_cast<HashEntry *const *>(a);
    const HashEntry *eb = *static_cast<HashEntry *const *>(b);
    return sort_compare(ea->key, ea->value, eb->key, eb->value);
}

HashEntry **find_link(HashTable *t, const char *key) {
    HashEntry **link = &t->items[lx_hash_key(key) % static_cast<unsigned int>(t->size)];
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

extern "C" void *def_addproc(void *value) {
    return value;
}

extern "C" void def_delproc(void *) {}

extern "C" void *str_addproc(void *value) {
    return value ? lx_strdup(static_cast<const char *>(value)) : nullptr;
}

extern "C" void str_delproc(void *value) {
    lx_free(value);
}

extern "C" HashTable *vhash_new(int size, HashAddProc addproc, HashDelProc delproc) {
    if (size < 1)
        size = 1; // a table without buckets could hold nothing
    HashTable *t = static_cast<HashTable *>(lx_malloc(sizeof(HashTable)));
    t->size = size;
    t->count = 0;
    t->addproc = addproc ? addproc : def_addproc;
    t->delproc = delproc ? delproc : def_delproc;
    t->items = static_cast<HashEntry **>(lx_malloc(sizeof(HashEntry *) * static_cast<size_t>(size)));
    memset(t->items, 0, sizeof(HashEntry *) * static_cast<size_t>(size));
    return t;
}

extern "C" HashTable *hash_new(int size) {
    return vhash_new(size, str_addproc, str_delproc);
}

extern "C" int vhash_add(HashTable *t, const char *key, void *value) {
    if (!t || !key)
        return 0;
    HashEntry **link = find_link(t, key);
    if (*link) {
        HashEntry *e = *link;
        if (e->value != value) {
            t->delproc(e->value);
            e->value = t->addproc(value);
        }
        return 0;
    }
    HashEntry *e = static_cast<HashEntry *>(lx_malloc(sizeof(HashEntry)));
    e->key = lx_strdup(key);
    e->value = t->addproc(value);
    unsigned int bucket = lx_hash_key(key) % static_cast<unsigned int>(t->size);
    e->next = t->items[bucket];
    t->items[bucket] = e;
    t->count++;
    return 1;
}

extern "C" int hash_add(HashTable *t, const char *key, const void *value) {
    return vhash_add(t, key, const_cast<void *>(value));
}

extern "C" void *vhash_find(HashTable *t, const char *key) {
    if (!t || !key)
        return nullptr;
    HashEntry *e = *find_link(t, key);
    return e ? e->value : nullptr;
}

extern "C" void *hash_find(HashTable *t, const char *key) {
    return vhash_find(t, key);
}

extern "C" int vhash_delete(HashTable *t, const char *key) {
    if (!t || !key)
        return 0;
    HashEntry **link = find_link(t, key);
    HashEntry *e = *link;
    if (!e)
        return 0;
    *link = e->next;
    free_entry(t, e);
    t->count--;
    return 1;
}

extern "C" int hash_delete(HashTable *t, const char *key) {
    return vhash_delete(t, key);
}

extern "C" int hash_count(HashTable *t) {
    return t ? t->count : 0;
}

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
    HashEntry **list = static_cast<HashEntry **>(lx_malloc(sizeof(HashEntry *) * static_cast<size_t>(t->count)));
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
