// types_test.cpp: the file-type table, the type of a path, link files, the
// state files of books and the read marker.
#include "lx_test.h"
#include "theme_fixture.h"

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kDeviceTypes[] = "/ebrmain/config/extensions.cfg";
const char kUserTypes[] = "/mnt/ext1/system/config/extensions.cfg";

// The tests write files through root() by device path and hand the same device paths to the
// runtime; root().path() gives the matching place on the host for std::filesystem calls.
class TypesTest : public lxtest::RuntimeTest {
protected:
    // The entries after the two built-in ones, as "ext|name|type|program".
    std::vector<std::string> entries() {
        // Asks for the table on each call and copies it into strings, so a test can rewrite a type
        // file, call this again and compare the two results.
        std::vector<std::string> out;
        FileTypeEntry *t = GetSupportedFileTypes();
        // A null extension ends the table. The folder's extension is an empty string, not null, so
        // the loop has to test the pointer and not the text.
        for (FileTypeEntry *e = t + 2; e->extension; e++)
            out.push_back(std::string(e->extension) + "|" + e->name + "|" +
                          std::to_string(e->type) + "|" + e->program);
        return out;
    }
    // A null result of FileType becomes "none". An entry with an empty extension is shown by its
    // name instead, so a folder gives "@Folder" and a book "fb2".
    std::string type_of(const std::string &path) {
        FileTypeEntry *e = FileType(path.c_str());
        if (!e)
            return "none";
        return e->extension[0] ? e->extension : e->name;
    }
};

TEST_F(TypesTest, TheFirstTwoEntriesAreFolderAndAlbum) {
    FileTypeEntry *t = GetSupportedFileTypes();
    EXPECT_STREQ(t[0].extension, "");
    EXPECT_STREQ(t[0].name, "@Folder");
    EXPECT_EQ(t[0].type, 255);
    EXPECT_STREQ(t[1].name, "@Album");
    EXPECT_EQ(t[1].type, 255);
    // Without a theme the built-in pictures stand in: a folder, an album.
    for (int i : {0, 1}) {
        ASSERT_NE(t[i].icon, nullptr);
        EXPECT_NE(t[i].icon, def_fileicon);
        EXPECT_EQ(t[i].icon->width, 16);
        EXPECT_EQ(t[i].icon->height, 20);
    }
    // The height was checked to be 20 above, so 20 times the scanline covers the whole picture.
    EXPECT_NE(memcmp(t[0].icon->data, t[1].icon->data, 20 * t[0].icon->scanline), 0);
    // The folder's lower edge, black on the left, white at the border.
    EXPECT_EQ(t[0].icon->data[16 * t[0].icon->scanline] >> 4 & 3, 0);
    // Two bits make a pixel, the leftmost in the top bits of the byte: a shift by 6 reads pixel 0
    // of row 16, a shift by 4 reads pixel 1. The value 0 is black and 3 is white.
    EXPECT_EQ(t[0].icon->data[16 * t[0].icon->scanline] >> 6 & 3, 3);
}

// A line needs four colons to count: extension, name, type, program, and the rest as the icon
// name, which may hold colons itself. A type that is no number reads as 0, and an empty program is
// kept.
TEST_F(TypesTest, LinesOfTheTypeFiles) {
    struct Case {
        std::string file;
        std::vector<std::string> expected;
    } cases[] = {
        {"fb2:FictionBook:1:reader.app:ICON_FB2\n", {"fb2|FictionBook|1|reader.app"}},
        {"txt:Text:1:r:ICON_TXT  \t\r\n", {"txt|Text|1|r"}},
        {"no:four:colons:here\n# a comment line\n\n", {}},
        {"jpg:Picture:2:viewer:ICON:WITH:COLONS\n", {"jpg|Picture|2|viewer"}},
        {"x:X:notanumber::\n", {"x|X|0|"}},
        {"last:Last line:1:r:ICON", {"last|Last line|1|r"}},
        // An overlong line is cut at 127 characters; its rest is no line.
        {"cut:Cut:1:r:" + std::string(130, 'I') + "x:Evil:1:evil:I\nok:OK:1:r:I\n",
         {"cut|Cut|1|r", "ok|OK|1|r"}},
    };
    // There is no reset between the cases, so the table has to follow the changed file. In the
    // overlong case "cut:Cut:1:r:" takes 12 characters and 115 of the 130 letters fit before the
    // cut at 127. The other 15 and "x:Evil:1:evil:I" have four colons and would pass as an entry
    // if the rest were read as a line.
    for (const Case &c : cases) {
        root().write(kDeviceTypes, c.file);
        EXPECT_EQ(entries(), c.expected) << c.file;
    }
}

TEST_F(TypesTest, IconNamesLoseTrailingBlanksAndLineEnds) {
    root().write(kDeviceTypes, "a:A:1:r:ICON_A \r\nb:B:1:r:ICON_A\n");
    FileTypeEntry *t = GetSupportedFileTypes();
    // The same name after trimming: one cached icon for both.
    EXPECT_EQ(t[2].icon, t[3].icon);
    // A name the theme lacks gets the file icon.
    EXPECT_EQ(t[2].icon, def_fileicon);
}

// The memory image of a 2-bit picture w x h, every pixel black.
class TypesThemeTest : public lxtest::ScreenTest {};

// The sizes tell the pictures apart: ICON_A and ICON_FOLDER are 8 wide, ICON_FILE is 16 wide, and
// the built-in folder is 16 wide as well. A width of 8 for the folder entry therefore means the
// theme's picture was taken.
TEST_F(TypesThemeTest, IconsComeFromTheThemeOnceAndTheFileIconStandsIn) {
    std::string a = lxtest::theme_picture(8, 8, 0), file = lxtest::theme_picture(16, 20, 0);
    root().write("/ebrmain/themes/icons.qvt",
                 lxtest::make_theme("name=icons\n",
                                    {{"ICON_A", a}, {"ICON_FILE", file}, {"ICON_FOLDER", a}}));
    OpenTheme("icons");
    root().write(kDeviceTypes, "a:A:1:r:ICON_A\nb:B:1:r:ICON_MISSING\nc:C:1:r:ICON_A\n");
    FileTypeEntry *t = GetSupportedFileTypes();
    ASSERT_NE(t[2].icon, nullptr);
    EXPECT_EQ(t[2].icon->width, 8);
    EXPECT_EQ(t[2].icon, t[4].icon);
    ASSERT_NE(t[3].icon, nullptr);
    EXPECT_NE(t[3].icon, def_fileicon); // the theme's "ICON_FILE"
    EXPECT_EQ(t[3].icon->width, 16);
    EXPECT_EQ(t[0].icon->width, 8); // the theme's folder before the built-in one
    // The pointers are compared, not the pixels: a second request for the table must hand out the
    // same bitmap.
    Bitmap *first = t[2].icon;
    EXPECT_EQ(GetSupportedFileTypes()[2].icon, first); // looked up once
}

// With no type file at all, the table still has one entry after the folder and the album, so a
// text file can be opened.
TEST_F(TypesTest, WithoutTheDeviceFileTextFilesOpenInTheDefaultReader) {
    root().write("/mnt/ext1/book.txt", "text");
    EXPECT_EQ(entries(), std::vector<std::string>{"txt|Text file|1|fbreader.app"});
    FileTypeEntry *e = FileType("/mnt/ext1/book.txt");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 1);
    EXPECT_STREQ(e->program, "fbreader.app");
}

// Both files' entries stay in the table, the device's first. The lookup ignores case and takes the
// first match, so "a.txt" finds "txt" before the user's "TXT".
TEST_F(TypesTest, TheUsersFileComesAfterTheDevicesAndCannotOverride) {
    root().write(kDeviceTypes, "txt:Text:1:device.app:I\n");
    root().write(kUserTypes, "TXT:Mine:1:user.app:I\nmd:Markdown:1:user.app:I\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"txt|Text|1|device.app", "TXT|Mine|1|user.app",
                                                   "md|Markdown|1|user.app"}));
    root().write("/mnt/ext1/a.txt", "");
    EXPECT_STREQ(FileType("/mnt/ext1/a.txt")->program, "device.app");
}

TEST_F(TypesTest, SafeModeSkipsTheUsersFile) {
    root().write(kDeviceTypes, "txt:Text:1:device.app:I\n");
    root().write(kUserTypes, "md:Markdown:1:user.app:I\n");
    emulator_set_safemode(1);
    EXPECT_EQ(entries(), std::vector<std::string>{"txt|Text|1|device.app"});
    emulator_set_safemode(0);
    // One entry from each file: the user's line is back once safe mode is off, without a restart
    // of the runtime.
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(TypesTest, TheTableHoldsAtMost256Entries) {
    std::string lines;
    for (int i = 0; i < 300; i++)
        lines += "e" + std::to_string(i) + ":E:1:r:I\n";
    root().write(kDeviceTypes, lines);
    // The folder and the album count towards the 256, which leaves 254 for lines of the file: e0
    // to e253. The other 46 lines are dropped.
    EXPECT_EQ(entries().size(), 254u);
    EXPECT_EQ(entries().back(), "e253|E|1|r");
}

// The type comes from what is at the path as well as from its name: a missing file has none even
// with a known extension, and a link has the type of its target. Extensions match in either case,
// and an "ANY:" prefix is skipped, also inside a link.
TEST_F(TypesTest, TypeOfAPath) {
    root().write(kDeviceTypes, "fb2:FB2:1:r:I\ntxt:Text:1:r:I\n");
    root().write("/mnt/ext1/books/a.fb2", "");
    root().write("/mnt/ext1/books/B.FB2", "");
    root().write("/mnt/ext1/books/fb2", "");
    root().write("/mnt/ext1/books/.txt", "");
    root().write("/mnt/ext1/books/x.doc", "");
    // The file is there to make the folder /tmp/photo/trip, which is expected to be an album and
    // not a plain folder.
    root().write("/tmp/photo/trip/1.jpg", "");
    root().write("/mnt/ext1/books/to-book.flk", "/mnt/ext1/books/a.fb2\r\n");
    root().write("/mnt/ext1/books/to-folder.flk", "/mnt/ext1/books\n");
    root().write("/mnt/ext1/books/to-any.flk", "ANY:/mnt/ext1");
    root().write("/mnt/ext1/books/to-nothing.flk", "/mnt/ext1/gone.fb2");
    root().write("/mnt/ext1/books/empty.flk", "");
    struct {
        const char *path, *type;
    } cases[] = {
        {"/mnt/ext1/books/a.fb2", "fb2"},
        {"/mnt/ext1/books/B.FB2", "fb2"},
        {"/mnt/ext1/books/fb2", "none"}, // no dot before the extension
        {"/mnt/ext1/books/.txt", "txt"},
        {"/mnt/ext1/books/x.doc", "none"},
        {"/mnt/ext1/books/missing.fb2", "none"},
        {"/mnt/ext1/books", "@Folder"},
        {"/tmp/photo/trip", "@Album"},
        {"ANY:/mnt/ext1/books", "@Folder"},
        {"/mnt/ext1/books/to-book.flk", "fb2"},
        {"/mnt/ext1/books/to-folder.flk", "@Folder"},
        {"/mnt/ext1/books/to-any.flk", "@Folder"},
        {"/mnt/ext1/books/to-nothing.flk", "none"},
        {"/mnt/ext1/books/empty.flk", "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(type_of(c.path), c.type) << c.path;
}

TEST_F(TypesTest, AnArchiveHasTheTypeOfItsFirstFile) {
    namespace fs = std::filesystem;
    // With "zip" in the table too, the name alone would give "zip"; the answer "fb2" can only come
    // from looking further than the last extension.
    root().write(kDeviceTypes, "fb2:FB2:1:r:I\nzip:Archive:3:r:I\n");
    // fs::copy does not make missing parent folders, so the target folder has to exist first.
    fs::create_directories(root().path("/mnt/ext1/books"));
    fs::copy(fs::path(VANTREL_DEVICE_ROOT) / "mnt/ext1/books/harbour.fb2.zip",
             root().path("/mnt/ext1/books/archive.fb2.zip"));
    EXPECT_EQ(type_of("/mnt/ext1/books/archive.fb2.zip"), "fb2");
    // A file named .zip that is no archive is looked at by its own name.
    root().write("/mnt/ext1/books/plain.zip", "not an archive");
    EXPECT_EQ(type_of("/mnt/ext1/books/plain.zip"), "zip");
}

TEST_F(TypesTest, LinkFiles) {
    // "/mnt/ext1/" has 10 characters, so 1013 more make 1023, and the ending null fills the
    // 1024-byte buffer exactly. One character more must be refused, not cut short.
    std::string long_target = "/mnt/ext1/" + std::string(1013, 'a'); // 1023 bytes
    struct {
        const char *name;
        std::string content;
        const char *target; // null: no link
    } cases[] = {
        {"/mnt/ext1/a.flk", "/mnt/ext1/x.txt \r\n \n", "/mnt/ext1/x.txt"},
        {"/mnt/ext1/b.FLK", "/mnt/ext1/x.txt", "/mnt/ext1/x.txt"},
        {"/mnt/ext1/c.flk", "\t/mnt/ext1/x.txt\t", "\t/mnt/ext1/x.txt\t"}, // only blanks, CR, LF go
        {"/mnt/ext1/d.flk", "", nullptr},
        {"/mnt/ext1/e.flk", " \r\n", nullptr},
        {"/mnt/ext1/f.flk", long_target, long_target.c_str()},
        {"/mnt/ext1/g.flk", long_target + "a", nullptr}, // fills the 1024-byte buffer
        {"/mnt/ext1/h.flk", long_target + std::string(5000, 'b'), nullptr},
        {"/mnt/ext1/.flk", "/mnt/ext1/x.txt", "/mnt/ext1/x.txt"},
        {"/mnt/ext1/i.lnk", "/mnt/ext1/x.txt", nullptr},
        {"/mnt/ext1/j.flk", std::string("/mnt/ext1/x\0.txt", 16), "/mnt/ext1/x"},
    };
    for (const auto &c : cases) {
        // The last case gives its length, 16, because the content holds a null byte: 11 characters
        // of path, the null and ".txt". The target ends at the null.
        root().write(c.name, c.content);
        char out[1024];
        int got = lx_link_target(c.name, out, sizeof out);
        EXPECT_EQ(got, c.target ? 1 : 0) << c.name;
        // The buffer is compared only after a success, since it is not initialised and may hold no
        // string after a 0.
        if (c.target && got) {
            EXPECT_STREQ(out, c.target) << c.name;
        }
    }
    char out[1024];
    EXPECT_EQ(lx_link_target(".flk", out, sizeof out), 0); // the path must be longer than ".flk"
    EXPECT_EQ(lx_link_target("/mnt/ext1/missing.flk", out, sizeof out), 0);
    // The file a.flk is left from the first case above. Its target has 15 characters, too long for
    // 8 bytes.
    char small[8];
    EXPECT_EQ(lx_link_target("/mnt/ext1/a.flk", small, sizeof small), 0); // does not fit
}

// The book's path loses a leading "/mnt/ext1" or "/mnt/ext2" in either case, nine characters, and
// the rest goes after "state/". The slash that is left makes the double one; "/mnt/ext10/x" leaves
// "0/x". Numbers such as 0 and 9 become the digits "0" and "9", while 'y' stays a letter.
TEST_F(TypesTest, StateFilePaths) {
    struct {
        const char *path;
        int letter;
        const char *expected;
    } cases[] = {
        {"/mnt/ext1/books/a.fb2", 0, "/mnt/ext1/system/state//books/a.fb2.af0"},
        {"/mnt/ext1/books/a.fb2", 'y', "/mnt/ext1/system/state//books/a.fb2.afy"},
        {"/MNT/EXT2/x.txt", 'z', "/mnt/ext1/system/state//x.txt.afz"},
        {"/mnt/ext10/x", 9, "/mnt/ext1/system/state/0/x.af9"},
        {"/tmp/x.txt", 1, "/mnt/ext1/system/state//tmp/x.txt.af1"},
    };
    for (const auto &c : cases) {
        // The caller owns the returned string and releases it with free.
        char *s = CheckAssociatedFile(c.path, c.letter);
        EXPECT_STREQ(s, c.expected);
        free(s);
    }
    EXPECT_FALSE(root().exists("/mnt/ext1/system/state/books"));
    // Unlike CheckAssociatedFile, which only builds the name, this call also makes the folders on
    // the way, but not the state file itself.
    char *s = GetAssociatedFile("/mnt/ext1/books/deep/a.fb2", 0);
    EXPECT_TRUE(root().exists("/mnt/ext1/system/state/books/deep"));
    EXPECT_FALSE(root().exists(s));
    free(s);
}

// Marker file "z" means read and "y" means started, and the two never exist together here. Which
// one is left after unmarking depends on the state file "0".
TEST_F(TypesTest, ReadMarker) {
    const char *book = "/mnt/ext1/books/a.fb2";
    const std::string state = "/mnt/ext1/system/state/books/a.fb2.af";
    SetReadMarker(book, 1);
    EXPECT_TRUE(root().exists(state + "z"));
    EXPECT_FALSE(root().exists(state + "y"));
    // Never opened: unmarking leaves no "started" marker.
    SetReadMarker(book, 0);
    EXPECT_FALSE(root().exists(state + "z"));
    EXPECT_FALSE(root().exists(state + "y"));
    // Opened before (its state file "0" exists): unmarked means started.
    root().write(state + "0", "page=3");
    SetReadMarker(book, 1);
    SetReadMarker(book, 0);
    EXPECT_FALSE(root().exists(state + "z"));
    EXPECT_TRUE(root().exists(state + "y"));
    SetReadMarker(book, 1);
    EXPECT_TRUE(root().exists(state + "z"));
    EXPECT_FALSE(root().exists(state + "y"));
    // Switching the markers must leave the reader's own state file as it was.
    EXPECT_EQ(root().read(state + "0"), "page=3");
}

// The emulated reader's shipped table knows every sample book the build
// writes, and opens each in the reader program the build installs.
TEST_F(TypesTest, TheShippedTableOpensEverySampleBook) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(VANTREL_SOURCE_DIR) / "data/device/ebrmain/config/extensions.cfg",
                  root().path(kDeviceTypes), fs::copy_options::overwrite_existing);
    // Without the recursive option fs::copy takes the files directly in the folder and leaves out
    // those in subfolders.
    fs::copy(fs::path(VANTREL_DEVICE_ROOT) / "mnt/ext1/books", root().path("/mnt/ext1/books"));
    int books = 0;
    for (const auto &e : fs::directory_iterator(root().path("/mnt/ext1/books"))) {
        // The iterator walks host paths, but FileType expects a device path, so it is put together
        // again from the file name.
        std::string path = "/mnt/ext1/books/" + e.path().filename().string();
        FileTypeEntry *t = FileType(path.c_str());
        ASSERT_NE(t, nullptr) << path;
        EXPECT_EQ(t->type, 1) << path;
        EXPECT_STREQ(t->program, "lorvex_reader") << path;
        books++;
    }
    // Without this check an empty folder would pass, as the loop would test nothing.
    EXPECT_GE(books, 5);
}

} // namespace
