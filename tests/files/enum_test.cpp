// enum_test.cpp: file names by suffix, listing files by extension over
// several folders, and walking a directory tree.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lx_test.h"

namespace {

// Copies the names up to the null that ends the list, so the result stays valid after free_names.
// A null list gives an empty vector too, so a test that must tell the two apart checks the pointer
// itself.
std::vector<std::string> names_of(char **list) {
    std::vector<std::string> v;
    for (char **p = list; p && *p; p++)
        v.push_back(*p);
    return v;
}

// The caller owns each name and the array that holds them. The names go first, because the loop
// still reads the array to find them.
void free_names(char **list) {
    for (char **p = list; p && *p; p++)
        lx_free(*p);
    lx_free(list);
}

// The fixture supplies root(), where the tests create their device files. The suffix and
// comparison tests touch no files and use plain TEST.
class EnumTest : public lxtest::RuntimeTest {};

TEST(FileSuffix, MatchesTheEndIgnoringCaseAfterAName) {
    struct Case {
        const char *name, *suffix;
        bool has;
    } cases[] = {
        {"song.mp3", ".mp3", true}, {"/mnt/ext1/A.ZIP", ".zip", true}, {"x.Fb2", ".fb2", true},
        {".mp3", ".mp3", false}, // a name alone is no suffix
        {"mp3", ".mp3", false},     {"a.mp3.bak", ".mp3", false},      {"a.mp", ".mp3", false},
        {"", ".mp3", false},        {nullptr, ".mp3", false},          {"a.mp3", nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lx_has_suffix(c.name, c.suffix), c.has)
            << (c.name ? c.name : "(null)") << " " << (c.suffix ? c.suffix : "(null)");
}

TEST_F(EnumTest, ExtensionMatchesTheEndIgnoringCase) {
    // "x.kbd.bak" ends in something else, "kbd" has no dot and "de.txt" has another extension,
    // which leaves two matches.
    for (const char *name : {"en.kbd", "RU.KBD", "x.kbd.bak", "kbd", "de.txt"})
        root().write(std::string("/ebrmain/language/keyboard/") + name, "");
    // Must start as null: the call frees whatever list the variable already holds.
    char **list = nullptr;
    char **result = lx_enum_files(&list, "/ebrmain/language/keyboard", nullptr, nullptr, ".kbd");
    EXPECT_EQ(result, list);
    // The extension is cut off and the letter case of the name kept. "en" before "RU" shows a sort
    // that ignores case; by byte values "RU" would come first.
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"en", "RU"}));
    free_names(list);
}

TEST_F(EnumTest, FoldersAreMergedSortedAndWithoutDuplicates) {
    root().write("/mnt/ext1/system/themes/Night.qvt", "");
    root().write("/mnt/ext1/system/themes/bold.qvt", "");
    root().write("/ebrmain/themes/night.qvt", "");
    root().write("/ebrmain/themes/Amber.QVT", "");
    root().write("/ebrmain/themes/Zen.qvt", "");
    char **list = nullptr;
    // Five files match, but "Night" and "night" count as one name, so four remain. The third
    // folder does not exist and adds nothing.
    lx_enum_files(&list, "/mnt/ext1/system/themes", "/ebrmain/themes", "/mnt/ext2/missing", ".qvt");
    std::vector<std::string> names = names_of(list);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Amber");
    EXPECT_EQ(names[1], "bold");
    // Either spelling of the duplicate may survive, so the comparison ignores case.
    EXPECT_TRUE(strcasecmp(names[2].c_str(), "night") == 0) << names[2];
    EXPECT_EQ(names[3], "Zen");

    // The same variable again: the old list is freed (the leak checker of
    // the sanitizer build would see it otherwise) and replaced.
    lx_enum_files(&list, "/ebrmain/themes", nullptr, nullptr, ".none");
    EXPECT_TRUE(names_of(list).empty());
    // No match still gives an allocated list, holding just the closing null, and it has to be
    // freed like any other.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], nullptr);
    free_names(list);
}

TEST_F(EnumTest, EmptyExtensionListsEveryEntry) {
    root().write("/mnt/ext2/a/one", "");
    root().write("/mnt/ext2/a/two.txt", "");
    char **list = nullptr;
    lx_enum_files(&list, "/mnt/ext2/a", nullptr, nullptr, "");
    // With an empty extension nothing is cut from the names, and the directory's own "." and ".."
    // are listed as well.
    EXPECT_EQ(names_of(list), (std::vector<std::string>{".", "..", "one", "two.txt"}));
    free_names(list);
}

TEST_F(EnumTest, At255NamesCollectionStops) {
    // Counting from 1000 keeps every number four digits long. The first folder alone exceeds the
    // limit of 255, so "extra" from the second must not appear.
    for (int i = 0; i < 300; i++)
        root().write("/mnt/ext2/many/f" + std::to_string(1000 + i) + ".ttf", "");
    root().write("/mnt/ext2/more/extra.ttf", "");
    char **list = nullptr;
    lx_enum_files(&list, "/mnt/ext2/many", "/mnt/ext2/more", nullptr, ".ttf");
    std::vector<std::string> names = names_of(list);
    EXPECT_EQ(names.size(), 255u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "extra"), 0);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    free_names(list);
}

TEST(CmpFiles, IgnoresLetterCase) {
    // The arguments are pointers to the string pointers, as qsort passes array elements. By byte
    // values "BANANA" would sort before "apple".
    const char *a = "apple", *b = "BANANA", *c = "Apple";
    EXPECT_LT(cmp_files(&a, &b), 0);
    EXPECT_GT(cmp_files(&b, &a), 0);
    EXPECT_EQ(cmp_files(&a, &c), 0);
}

// Records the walk: "D:" or "F:" and the path below the start.
struct Walk {
    std::vector<std::string> seen;
    // Compared with the path below the start, which is empty for the start folder; an empty value
    // means no stop, so the start itself cannot be chosen here.
    std::string stop_at; // the callback answers 2 for this path
    // Length cut from the front of each path: with "/mnt/ext1/tree" it is 14, and
    // "/mnt/ext1/tree/sub" is recorded as "/sub". Zero keeps whole paths.
    size_t base_len;
    // Unlike stop_at, this names the start folder as ".".
    std::string skip_at = ""; // and RECURSE_SKIP for this one
};

int record(const char *path, int isdir, void *data) {
    Walk *w = static_cast<Walk *>(data);
    // substr throws if base_len exceeds the path's length, so base_len must fit the path the walk
    // starts from.
    std::string rel = std::string(path).substr(w->base_len);
    w->seen.push_back(std::string(isdir ? "D:" : "F:") + (rel.empty() ? "." : rel));
    if (!w->skip_at.empty() && (rel.empty() ? "." : rel) == w->skip_at)
        return RECURSE_SKIP;
    return !w->stop_at.empty() && rel == w->stop_at ? RECURSE_STOP : 1;
}

class WalkTest : public lxtest::RuntimeTest {
protected:
    const std::string start = "/mnt/ext1/tree";
    void SetUp() override {
        lxtest::RuntimeTest::SetUp();
        // One entry per folder, so that the directory's order cannot vary.
        root().write(start + "/sub/leaf.txt", "x");
    }
    // Returns the record of the walk and leaves recurse_action's own result in last_result, which
    // the next call overwrites.
    Walk walk(int before, int self, const std::string &stop = "") {
        Walk w{{}, stop, start.size()};
        last_result = recurse_action(start.c_str(), record, &w, before, self);
        return w;
    }
    int last_result = -1;
};

TEST_F(WalkTest, DirectoriesBeforeOrAfterTheirContents) {
    EXPECT_EQ(walk(1, 1).seen, (std::vector<std::string>{"D:.", "D:/sub", "F:/sub/leaf.txt"}));
    EXPECT_EQ(last_result, 1);
    EXPECT_EQ(walk(0, 1).seen, (std::vector<std::string>{"F:/sub/leaf.txt", "D:/sub", "D:."}));
    // With self 0 the start folder gets no call of its own; the folders below it still do.
    EXPECT_EQ(walk(0, 0).seen, (std::vector<std::string>{"F:/sub/leaf.txt", "D:/sub"}));
    EXPECT_EQ(walk(1, 0).seen, (std::vector<std::string>{"D:/sub", "F:/sub/leaf.txt"}));
}

TEST_F(WalkTest, ResultAboveOneStopsTheWalk) {
    root().write(start + "/sub/zz/deeper.txt", "x");
    // Whatever order the folder gives, the walk ends at the first callback
    // that answers 2; folders left open still get their own call afterwards.
    Walk w = walk(1, 1, "/sub/leaf.txt");
    EXPECT_EQ(last_result, 2);
    // Only the last entry is certain: "/sub/zz" may be visited before or after the leaf.
    EXPECT_EQ(w.seen.back(), "F:/sub/leaf.txt");
    Walk after = walk(0, 1, "/sub/leaf.txt");
    EXPECT_EQ(last_result, 2);
    auto leaf = std::find(after.seen.begin(), after.seen.end(), "F:/sub/leaf.txt");
    ASSERT_NE(leaf, after.seen.end());
    EXPECT_EQ(std::vector<std::string>(leaf + 1, after.seen.end()),
              (std::vector<std::string>{"D:/sub", "D:."}));
}

TEST_F(WalkTest, SkippedFoldersKeepTheirContentsOut) {
    root().write(start + "/sub/zz/deeper.txt", "x");
    root().write(start + "/other.txt", "x");
    struct Case {
        std::string skip;
        int before;
        // Both sides are sorted because the folders now hold several entries in no fixed order.
        // "D:." precedes "D:/sub" since '.' sorts before '/'.
        std::vector<std::string> seen; // sorted
        int result;
    } const cases[] = {
        {"/sub", 1, {"D:.", "D:/sub", "F:/other.txt"}, 1},
        {"/sub/zz", 1, {"D:.", "D:/sub", "D:/sub/zz", "F:/other.txt", "F:/sub/leaf.txt"}, 1},
        {".", 1, {"D:."}, 0},
        // After its contents a folder has nothing left to skip.
        {"/sub",
         0,
         {"D:.", "D:/sub", "D:/sub/zz", "F:/other.txt", "F:/sub/leaf.txt", "F:/sub/zz/deeper.txt"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skip);
        Walk w{{}, "", start.size(), c.skip};
        // Skipping a folder further down leaves the result at 1, but skipping the start folder
        // itself makes it 0.
        EXPECT_EQ(recurse_action(start.c_str(), record, &w, c.before, 1), c.result);
        std::sort(w.seen.begin(), w.seen.end());
        EXPECT_EQ(w.seen, c.seen);
    }
}

TEST_F(WalkTest, PlainFilesAndMissingPaths) {
    Walk w{{}, "", 0};
    // A plain file as the start counts as the start itself: self 0 gives no call and result 0,
    // self 1 gives one call and its result.
    EXPECT_EQ(recurse_action("/mnt/ext1/tree/sub/leaf.txt", record, &w, 1, 0), 0);
    EXPECT_TRUE(w.seen.empty());
    EXPECT_EQ(recurse_action("/mnt/ext1/tree/sub/leaf.txt", record, &w, 1, 1), 1);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"F:/mnt/ext1/tree/sub/leaf.txt"}));
    EXPECT_EQ(recurse_action("/mnt/ext1/nothing", record, &w, 1, 1), 0);
    // The same record is used throughout, so a size still at 1 shows that the missing path caused
    // no call.
    EXPECT_EQ(w.seen.size(), 1u);
}

} // namespace
