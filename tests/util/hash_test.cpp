// hash_test.cpp: bucket function, both procedure pairs, replacement rules
// and ordered enumeration of the hash tables.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "lx_inside.h"

namespace {

// A key hashes by running h = h * 63 + byte over its bytes in 32-bit unsigned arithmetic. For "ab"
// that is 97 * 63 + 98 = 6209, and 6209 % 101 = 48. The bytes are signed: "é" gives -61 * 63 - 87
// = -3930, which wraps to 4294963366 and lands in bucket 77, while unsigned bytes would give 12454
// and bucket 31.
TEST(HashBucket, SignedBytesTimesSixtyThree) {
    struct Case {
        const char *key;
        unsigned int h;
        int size;
        unsigned int bucket;
    } cases[] = {
        {"ab", 6209u, 101, 48u},
        {"", 0u, 101, 0u},
        {"\xC3\xA9", 4294963366u, 101, 77u}, // é: bytes count as -61 and -87
        {"a", 97u, 17, 97u % 17u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lx_hash_key(c.key), c.h) << c.key;
        // The remainder is taken unsigned. As a signed number the hash of "é" would leave -92,
        // which is no bucket index.
        EXPECT_EQ(lx_hash_key(c.key) % unsigned(c.size), c.bucket) << c.key;
    }
}

// Returns 0 so that the enumeration goes on. Keys are copied into strings, so the list does not
// depend on the table's own memory.
int collect_keys(const char *key, void *, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(key);
    return 0;
}

TEST(HashEnumerate, BucketOrderWithoutCompare) {
    // In 101 buckets: "" in 0, "ab" in 48, "é" in 77, whatever the order
    // of insertion.
    HashTable *t = hash_new(101);
    // Inserted in the reverse of the expected order, so a walk by insertion would fail the check.
    hash_add(t, "\xC3\xA9", "e");
    hash_add(t, "ab", "x");
    hash_add(t, "", "empty");
    std::vector<std::string> keys;
    hash_enumerate(t, nullptr, collect_keys, &keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "ab", "\xC3\xA9"}));
    hash_destroy(t);
}

// A single bucket forces the three keys into one chain whatever their hashes, and a new entry goes
// to the head of it.
TEST(HashEnumerate, NewestFirstWithinABucket) {
    HashTable *t = hash_new(1);
    hash_add(t, "first", "1");
    hash_add(t, "second", "2");
    hash_add(t, "third", "3");
    std::vector<std::string> keys;
    hash_enumerate(t, nullptr, collect_keys, &keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"third", "second", "first"}));
    hash_destroy(t);
}

// The compare function gets key and value of both entries; this one ignores the values and orders
// by bytes.
int by_key(const char *a, const void *, const char *b, const void *) { return strcmp(a, b); }

TEST(HashEnumerate, SortedByCompareFunction) {
    // Eight keys in seven buckets share at least one chain, so the sort has to work across buckets
    // and within them.
    HashTable *t = hash_new(7);
    const char *words[] = {"pear", "apple", "zucchini", "fig", "kiwi", "banana", "lime", "date"};
    for (const char *w : words)
        hash_add(t, w, w);
    std::vector<std::string> keys;
    hash_enumerate(t, by_key, collect_keys, &keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"apple", "banana", "date", "fig", "kiwi", "lime",
                                              "pear", "zucchini"}));
    hash_destroy(t);
}

// Counts the visit before asking to stop, so a count of 1 shows that no second entry was visited.
int stop_at_once(const char *, void *, void *data) {
    ++*static_cast<int *>(data);
    return 1;
}

TEST(HashEnumerate, NonZeroResultStops) {
    HashTable *t = hash_new(5);
    hash_add(t, "a", "1");
    hash_add(t, "b", "2");
    hash_add(t, "c", "3");
    int visits = 0;
    hash_enumerate(t, by_key, stop_at_once, &visits);
    EXPECT_EQ(visits, 1);
    visits = 0;
    HashTable *empty = hash_new(5);
    // With no entries the callback is not called at all, here on the walk without a compare
    // function.
    hash_enumerate(empty, nullptr, stop_at_once, &visits);
    EXPECT_EQ(visits, 0);
    hash_destroy(empty);
    hash_destroy(t);
}

// A pointer table whose procedures record what they were given.
struct ProcLog {
    std::vector<void *> added, deleted;
};
// Global because the procedures receive nothing but the value pointer.
ProcLog proc_log;
// What the add procedure returns is what the table stores, so handing v back keeps the caller's
// pointer findable.
void *logging_add(void *v) {
    proc_log.added.push_back(v);
    return v;
}
void logging_del(void *v) { proc_log.deleted.push_back(v); }

TEST(HashTable, ReplacementRunsTheProcedurePair) {
    // The log outlives a test run, so it is emptied before use.
    proc_log = ProcLog{};
    int one = 1, two = 2;
    HashTable *t = vhash_new(11, logging_add, logging_del);
    EXPECT_EQ(vhash_add(t, "k", &one), 1);
    EXPECT_EQ(vhash_add(t, "k", &one), 0); // the very pointer: nothing happens
    EXPECT_EQ(proc_log.added, (std::vector<void *>{&one}));
    EXPECT_TRUE(proc_log.deleted.empty());
    vhash_add(t, "k", &two);
    EXPECT_EQ(proc_log.added, (std::vector<void *>{&one, &two}));
    EXPECT_EQ(proc_log.deleted, (std::vector<void *>{&one}));
    EXPECT_EQ(hash_count(t), 1);
    EXPECT_EQ(vhash_find(t, "k"), &two);

    // Deleting an absent key returns 0 and leaves both the count and the delete log as they were.
    EXPECT_EQ(vhash_delete(t, "absent"), 0);
    EXPECT_EQ(hash_count(t), 1);
    EXPECT_EQ(proc_log.deleted.size(), 1u);
    EXPECT_EQ(vhash_delete(t, "k"), 1);
    EXPECT_EQ(proc_log.deleted, (std::vector<void *>{&one, &two}));
    EXPECT_EQ(hash_count(t), 0);
    EXPECT_EQ(vhash_find(t, "k"), nullptr);
    hash_destroy(t);
}

TEST(HashTable, StringTablesCopyTheirValues) {
    HashTable *t = hash_new(101);
    char value[] = "first";
    hash_add(t, "key", value);
    const char *stored = static_cast<const char *>(hash_find(t, "key"));
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, value);
    // Overwrites the caller's buffer in place; the table must still hold "first" from its own
    // copy.
    strcpy(value, "xxxxx");
    EXPECT_STREQ(static_cast<const char *>(hash_find(t, "key")), "first");

    hash_add(t, "key", "second");
    EXPECT_EQ(hash_count(t), 1);
    EXPECT_STREQ(static_cast<const char *>(hash_find(t, "key")), "second");
    // Storing the pointer already held keeps it (no free, no new copy).
    const void *held = hash_find(t, "key");
    hash_add(t, "key", held);
    EXPECT_EQ(hash_find(t, "key"), held);
    EXPECT_STREQ(static_cast<const char *>(hash_find(t, "key")), "second");

    EXPECT_EQ(hash_find(t, "KEY"), nullptr); // keys are case-sensitive
    hash_destroy(t);
}

TEST(HashTable, NullProceduresStorePointersAndClearEmpties) {
    HashTable *t = vhash_new(3, nullptr, nullptr);
    EXPECT_EQ(t->addproc, def_addproc);
    EXPECT_EQ(t->delproc, def_delproc);
    // Only the addresses matter here; the ints are never read, so they need no initial values.
    int values[50];
    for (int i = 0; i < 50; i++)
        vhash_add(t, std::to_string(i).c_str(), &values[i]);
    EXPECT_EQ(hash_count(t), 50);
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(vhash_find(t, std::to_string(i).c_str()), &values[i]);
    // Clearing empties the chains but keeps the bucket array, so the table can be filled again.
    hash_clear(t);
    EXPECT_EQ(hash_count(t), 0);
    for (int i = 0; i < t->size; i++)
        EXPECT_EQ(t->items[i], nullptr);
    vhash_add(t, "again", &values[0]);
    EXPECT_EQ(hash_count(t), 1);
    hash_destroy(t);
}

// A value procedure pair that scribbles over what it lets go, so that a
// read of a value after its delete procedure ran shows in every build.
void *copy_value(void *v) { return strdup(static_cast<const char *>(v)); }
void scribble_value(void *v) {
    // The terminator is left in place, so a late read would see a string of '#' characters.
    memset(v, '#', strlen(static_cast<char *>(v)));
    free(v);
}

TEST(HashTable, ReplacementMayPointIntoTheValueItReplaces) {
    for (HashTable *t : {hash_new(7), vhash_new(7, copy_value, scribble_value)}) {
        hash_add(t, "k", "first value of the key");
        // Skips the six bytes of "first ", so the new value lies inside the stored copy. The table
        // has to copy it before it releases the old one.
        hash_add(t, "k", static_cast<const char *>(hash_find(t, "k")) + 6);
        EXPECT_STREQ(static_cast<const char *>(hash_find(t, "k")), "value of the key");
        EXPECT_EQ(hash_count(t), 1);
        hash_destroy(t);
    }
}

TEST(HashTable, ManyMoreKeysThanBucketsKeepChainsAndOrder) {
    // Far more keys than buckets: every key is still found, replaced and
    // deleted, and the chains keep the order of insertion, newest first.
    HashTable *t = hash_new(3);
    const int n = 5000;
    for (int i = 0; i < n; i++)
        hash_add(t, ("key" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    // A replaced entry keeps its place in the chain. If key17 moved to the head, it would stand
    // before key21 in the same bucket and the order check below would fail.
    hash_add(t, "key17", "again");
    EXPECT_EQ(hash_count(t), n);
    // Deletes the even keys, 2500 of 5000; key17 is odd and survives with its new value.
    for (int i = 0; i < n; i += 2)
        EXPECT_EQ(hash_delete(t, ("key" + std::to_string(i)).c_str()), 1) << i;
    EXPECT_EQ(hash_delete(t, "key0"), 0);
    EXPECT_EQ(hash_count(t), n / 2);
    for (int i = 0; i < n; i++) {
        const char *v = static_cast<const char *>(
            hash_find(t, ("key" + std::to_string(i)).c_str()));
        if (i % 2 == 0)
            EXPECT_EQ(v, nullptr) << i;
        else if (i == 17)
            EXPECT_STREQ(v, "again");
        else
            ASSERT_STREQ(v, std::to_string(i).c_str());
    }
    for (int b = 0; b < t->size; b++) {
        // Starts above the highest index, so the first entry of a chain passes; after that the
        // numbers must fall strictly.
        int last = n;
        for (HashEntry *e = t->items[b]; e; e = e->next) {
            // Skips the three letters of "key" to read the insertion number.
            int i = atoi(e->key + 3);
            EXPECT_LT(i, last) << "bucket " << b;
            EXPECT_EQ(lx_hash_key(e->key) % 3u, unsigned(b));
            last = i;
        }
    }
    hash_clear(t);
    EXPECT_EQ(hash_find(t, "key1"), nullptr);
    hash_add(t, "key1", "back");
    EXPECT_STREQ(static_cast<const char *>(hash_find(t, "key1")), "back");
    hash_destroy(t);
}

} // namespace
