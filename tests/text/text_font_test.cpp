// text_font_test.cpp: opening fonts (aliases, search order, colon rule,
// collections, size bounds), face sharing, the current font and font lists.
#include <unistd.h>

#include "lx_inside.h"
#include "text_test_util.h"

#include "../../runtime/text/text_cache.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using texttest::TextTest;

namespace {

std::string built_font(const std::string &file) {
    return std::string(VANTREL_DEVICE_ROOT) + "/ebrmain/fonts/" + file;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t be32(const std::string &s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

void put32(std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        s[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// A TrueType collection of the given font files: the header, then each
// font with the table offsets of its directory moved by where it now sits.
std::string make_collection(const std::vector<std::string> &files) {
    std::string out = "ttcf";
    out += std::string("\x00\x01\x00\x00", 4);
    out += std::string(4 + 4 * files.size(), '\0');
    put32(out, 8, uint32_t(files.size()));
    for (size_t i = 0; i < files.size(); i++) {
        while (out.size() % 4)
            out += '\0';
        uint32_t base = uint32_t(out.size());
        put32(out, 12 + 4 * i, base);
        std::string font = slurp(files[i]);
        int tables = (uint8_t(font[4]) << 8) | uint8_t(font[5]);
        for (int t = 0; t < tables; t++)
            put32(font, 12 + 16 * t + 8, be32(font, 12 + 16 * t + 8) + base);
        out += font;
    }
    return out;
}

FaceRecord *face_of(const Font *f) { return static_cast<FaceRecord *>(f->face); }

} // namespace

TEST_F(TextTest, NullFontMeasuresTenPerByteAndDrawsNothing) {
    Font *f = open("NULL", 20);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->face, nullptr);
    EXPECT_STREQ(f->name, "NULL");
    EXPECT_STREQ(f->family, "NULL");
    EXPECT_EQ(f->size, 20);
    EXPECT_EQ(f->line_height, 0);
    SetFont(f, 0);
    EXPECT_EQ(StringWidth("abc"), 30);
    EXPECT_EQ(StringWidth("\xD0\x96"), 20); // bytes, not characters
    EXPECT_EQ(CharWidth('W'), 10);
    DrawString(10, 10, "abc");
    const char *text = "abc def";
    EXPECT_EQ(DrawTextRect(0, 0, 100, 100, text, 0), text + strlen(text));
    EXPECT_EQ(TextRectHeight(100, text, 0), ScreenHeight());
    EXPECT_EQ(ink_outside(0, 0, 0, 0), 0);
}

TEST_F(TextTest, AHostPathIsADevicePathInsideTheRoot) {
    // A font the host has, named by its host path (plain or through the
    // host's view of its root): the device has no such file, and a path
    // names no other font.
    const char *host_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (access(host_font, R_OK) != 0)
        GTEST_SKIP() << host_font << " is not installed";
    for (std::string name : {std::string(host_font), "/proc/self/root" + std::string(host_font),
                             "/mnt/ext1/../../.." + std::string(host_font)}) {
        Font *font = OpenFont(name.c_str(), 20, 1);
        EXPECT_EQ(font, nullptr) << name << " opened " << font->family;
        CloseFont(font);
    }
}

TEST_F(TextTest, SizesShareOneFaceWithACachePerSize) {
    // The theme holds fonts of the same face, so counts are compared with
    // what they were before.
    Font *f12 = OpenFont("default", 12, 1);
    ASSERT_NE(f12, nullptr);
    EXPECT_STREQ(f12->name,
                 lxstate.text.font_regular[0] ? lxstate.text.font_regular : "LiberationSans");
    FaceRecord *face = face_of(f12);
    int users = face->users, caches = face->cache_count;
    ASSERT_EQ(text_find_sizecache(face, 17, 0), nullptr);
    Font *f17 = OpenFont("default", 17, 1);
    ASSERT_NE(f17, nullptr);
    ASSERT_EQ(f17->face, face);
    EXPECT_EQ(face->users, users + 1);
    EXPECT_EQ(face->cache_count, caches + 1);
    SizeCache *c12 = text_find_sizecache(face, 12, 0);
    SizeCache *c17 = text_find_sizecache(face, 17, 0);
    ASSERT_TRUE(c12 && c17);
    EXPECT_EQ(c12->users, 1);
    SetFont(f17, 0);
    int w17 = StringWidth("Width");
    EXPECT_NE(c17->widths['W' >> 8], nullptr);

    CloseFont(f12);
    EXPECT_EQ(c12->size, -1); // the slot stays but is never matched again
    EXPECT_EQ(face->users, users);
    EXPECT_EQ(c17->users, 1);
    EXPECT_NE(c17->widths[0], nullptr);
    SetFont(f17, 0);
    EXPECT_EQ(StringWidth("Width"), w17);

    // A reopened size starts with an empty cache.
    Font *again = OpenFont("default", 12, 1);
    EXPECT_EQ(face_of(again), face);
    EXPECT_EQ(text_find_sizecache(face, 12, 0)->widths[0], nullptr);
    CloseFont(again);
    CloseFont(f17);

    // The last close of a face removes it; the next open makes a new one.
    Font *serif = OpenFont("LiberationSerif", 12, 1);
    ASSERT_EQ(face_of(serif)->users, 1);
    SetFont(serif, 0);
    CloseFont(serif);
    EXPECT_EQ(lx_current_font(), nullptr);
    Font *fresh = open("LiberationSerif", 16);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(face_of(fresh)->users, 1);
    EXPECT_EQ(face_of(fresh)->cache_count, 1);
}

TEST_F(TextTest, AliasesResolveToTheConfiguredFonts) {
    struct Case {
        const char *alias;
        const char *family;
        int bold, italic;
    } cases[] = {
        {"default", "Liberation Sans", 0, 0},
        {"DefaultB", "Liberation Sans", 1, 0},
        {"defaulti", "Liberation Sans", 0, 1},
        {"DEFAULTBI", "Liberation Sans", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias);
        Font *f = open(c.alias, 14);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->family, c.family);
        EXPECT_EQ(f->bold, c.bold);
        EXPECT_EQ(f->italic, c.italic);
        EXPECT_GT(f->ascent, 0);
        EXPECT_EQ(f->height, f->line_height);
        EXPECT_GE(f->line_height, f->ascent);
    }
    snprintf(lxstate.text.font_regular, sizeof lxstate.text.font_regular, "LiberationMono");
    Font *mono = open("default", 14);
    ASSERT_NE(mono, nullptr);
    EXPECT_STREQ(mono->name, "LiberationMono");
    EXPECT_STREQ(mono->family, "Liberation Mono");
}

TEST_F(TextTest, SearchOrderColonRuleAndFallback) {
    // The user's folder comes first; a name with a colon and two digits is a
    // file name; a name with a colon and one digit names a face index.
    fs::create_symlink(built_font("LiberationMono.ttf"),
                       root().path("/mnt/ext1/system/fonts/LiberationSerif.ttf"));
    fs::create_symlink(built_font("LiberationMono.ttf"),
                       root().path("/mnt/ext1/system/fonts/Mono:12.ttf"));
    fs::create_symlink(built_font("LiberationMono.ttf"),
                       root().path("/mnt/ext1/system/fonts/Plain"));
    struct Case {
        const char *name;
        const char *family;
    } cases[] = {
        {"LiberationSerif", "Liberation Mono"},     // user's copy wins
        {"LiberationSerif.ttf", "Liberation Mono"}, // the bare name tried first
        {"Mono:12", "Liberation Mono"},             // not split
        {"Mono:1", "Liberation Sans"},              // split: "Mono" is missing
        {"Plain", "Liberation Mono"},               // a file without extension
        {"LiberationSans-Bold:0", "Liberation Sans"},
        {"/ebrmain/fonts/LiberationMono.ttf", "Liberation Mono"},
        {"NoSuchFont", "Liberation Sans"}, // the fall-back
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Font *f = open(c.name, 12);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->name, c.name);
        EXPECT_STREQ(f->family, c.family);
    }
    EXPECT_EQ(open("LiberationSans-Bold:0", 12)->bold, 1);
}

TEST_F(TextTest, NothingOpensWithoutFontsAndBadSizesAreRefused) {
    EXPECT_EQ(open("LiberationSans", 0), nullptr);
    EXPECT_EQ(open("LiberationSans", -4), nullptr);
    EXPECT_EQ(open("null", 0), nullptr);
    EXPECT_EQ(open("LiberationSans", LX_FONT_MAX_SIZE + 1), nullptr);
    EXPECT_EQ(open("/ebrmain/fonts/none.ttf", 12), nullptr);
    EXPECT_EQ(open(nullptr, 12), nullptr);
    // A path too long to form is not cut short into another file's name:
    // its first 255 characters name the mono font.
    std::string long_path = "/ebrmain/fonts";
    while (long_path.size() < 255 - strlen("/LiberationMono.ttf"))
        long_path += "/.";
    long_path += "/LiberationMono.ttf";
    ASSERT_EQ(long_path.size(), 255u);
    EXPECT_NE(open(long_path.c_str(), 12), nullptr);
    EXPECT_EQ(open((long_path + "-missing").c_str(), 12), nullptr);
    // Without font files only faces already open can be had (the theme's).
    for (const auto &entry : fs::directory_iterator(root().path("/ebrmain/fonts")))
        fs::remove(entry.path());
    EXPECT_EQ(open("LiberationSerif", 12), nullptr);
    EXPECT_EQ(open("LiberationMono-Bold", 12), nullptr);
}

TEST_F(TextTest, LargeSizesMeasureAndDrawCorrectly) {
    // Advances past 255 pixels and glyphs taller than 255 rows.
    for (int size : {int(LX_FONT_MIN_SIZE), 300, int(LX_FONT_MAX_SIZE)}) {
        SCOPED_TRACE(size);
        Font *f = open("LiberationSans", size);
        ASSERT_NE(f, nullptr);
        SetFont(f, 0);
        int expected = texttest::ft_advance(built_font("LiberationSans.ttf"), size, 'W');
        EXPECT_EQ(CharWidth('W'), expected);
        EXPECT_EQ(CharWidth('W'), expected); // from the cache
        clear();
        DrawString(0, 0, "W");
        if (size == 300) {
            texttest::Box b = ink(0, 0, 600, 800, 128);
            EXPECT_GT(b.w, 255);
            EXPECT_GT(b.h, 200);
            EXPECT_LE(b.x + b.w, expected + 2);
        }
    }
}

TEST_F(TextTest, OpeningAnotherSizeKeepsTheCurrentFontsSize) {
    Font *f12 = open("LiberationSans", 12);
    SetFont(f12, 0);
    open("LiberationSans", 40); // the shared face was set to 40 for its metrics
    EXPECT_EQ(CharWidth('W'), texttest::ft_advance(built_font("LiberationSans.ttf"), 12, 'W'));
}

TEST_F(TextTest, SetFontTakesTheFontsOwnColourForMinusOne) {
    Font *f = OpenFont("LiberationSans", 16, 1);
    f->color = 0x808080;
    SetFont(f, -1);
    DrawString(10, 10, "H");
    texttest::Box dark = ink(0, 0, 100, 60, 100);
    EXPECT_EQ(dark.w, 0); // the grey never gets darker than 0x80
    EXPECT_GT(ink(0, 0, 100, 60, 200).w, 0);
    EXPECT_EQ(lx_current_font(), f);
    CloseFont(f);
    EXPECT_EQ(lx_current_font(), nullptr);
    EXPECT_EQ(StringWidth("ab"), 20); // no current font
}

TEST_F(TextTest, SymbolMapFallsBackToWindows1251) {
    Font *f = open("LiberationSans", 16);
    FT_Face face = face_of(f)->handle;
    // The Macintosh map of the file has encoding id 0, like a symbol map.
    FT_CharMap mac = nullptr;
    for (int i = 0; i < face->num_charmaps; i++)
        if (face->charmaps[i]->platform_id == 1 && face->charmaps[i]->encoding_id == 0)
            mac = face->charmaps[i];
    ASSERT_NE(mac, nullptr);
    FT_Set_Charmap(face, mac);
    SetFont(f, 0);
    struct Case {
        unsigned short ucs, code;
    } cases[] = {{0x0451, 0xB8}, {0x0410, 0xC0}, {0x044F, 0xFF}, {0x0406, 0xB2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ucs);
        ASSERT_NE(FT_Get_Char_Index(face, c.code), 0u);
        EXPECT_EQ(char_index(c.ucs), FT_Get_Char_Index(face, c.code));
    }
    EXPECT_EQ(char_index('A'), FT_Get_Char_Index(face, 'A'));
}

TEST_F(TextTest, EnumFontsListsFilesAndCollectionFaces) {
    std::string ttc = make_collection({built_font("LiberationSans.ttf"),
                                       built_font("LiberationMono.ttf"),
                                       built_font("LiberationSerif.ttf")});
    root().write("/mnt/ext1/system/fonts/Trio.ttf", ttc);
    root().write("/mnt/ext1/system/fonts/Broken.ttf", "not a font");
    char **list = EnumFonts();
    std::vector<std::string> names;
    for (char **p = list; *p; p++)
        names.push_back(*p);
    auto has = [&](const char *n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    EXPECT_TRUE(has("LiberationSans"));
    EXPECT_TRUE(has("LiberationMono-Bold"));
    EXPECT_TRUE(has("Trio"));
    EXPECT_TRUE(has("Trio:1"));
    EXPECT_TRUE(has("Trio:2"));
    EXPECT_FALSE(has("Trio:3"));
    EXPECT_FALSE(has("Broken"));
    EXPECT_LT(std::find(names.begin(), names.end(), "Trio"),
              std::find(names.begin(), names.end(), "Trio:1"));

    struct Case {
        const char *name;
        const char *family;
    } cases[] = {
        {"Trio", "Liberation Sans"}, {"Trio:1", "Liberation Mono"}, {"Trio:2", "Liberation Serif"}};
    for (const Case &c : cases) {
        Font *f = open(c.name, 12);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->family, c.family);
    }
    // The next call replaces the list.
    root().write("/mnt/ext1/system/fonts/Trio.ttf", "gone");
    list = EnumFonts();
    for (char **p = list; *p; p++)
        EXPECT_STRNE(*p, "Trio");
}

TEST_F(TextTest, SafeModeListsAndOpensOnlyTheDevicesFonts) {
    // A user's font, and one that shadows a device font of the same name.
    root().write("/mnt/ext1/system/fonts/UserMono.ttf", slurp(built_font("LiberationMono.ttf")));
    root().write("/mnt/ext1/system/fonts/LiberationSerif.ttf",
                 slurp(built_font("LiberationMono.ttf")));
    struct {
        int safe;
        bool listed;
        const char *user_family, *shadowed_family;
    } cases[] = {
        {0, true, "Liberation Mono", "Liberation Mono"},
        {1, false, "Liberation Sans", "Liberation Serif"},
    };
    for (const auto &c : cases) {
        emulator_set_safemode(c.safe);
        bool listed = false;
        for (char **p = EnumFonts(); *p; p++)
            listed = listed || strcmp(*p, "UserMono") == 0;
        EXPECT_EQ(listed, c.listed) << "safe mode " << c.safe;
        Font *user = OpenFont("UserMono", 12, 1);
        Font *shadowed = OpenFont("LiberationSerif", 12, 1);
        ASSERT_NE(user, nullptr);
        ASSERT_NE(shadowed, nullptr);
        EXPECT_STREQ(user->family, c.user_family) << "safe mode " << c.safe;
        EXPECT_STREQ(shadowed->family, c.shadowed_family) << "safe mode " << c.safe;
        CloseFont(user);
        CloseFont(shadowed);
    }
}

TEST_F(TextTest, FontListSwitchesByCode) {
    Font *sans = open("LiberationSans", 16);
    Font *mono = open("LiberationMono", 30);
    Font *list[] = {mono, sans};
    RegisterFontList(list, 2);
    list[0] = nullptr; // the runtime keeps its own copy
    SetFont(sans, 0);
    struct Case {
        int code, result;
        Font *font;
    } cases[] = {{0, 0, sans}, {3, 0, sans}, {-1, 0, sans}, {1, 1, mono}, {2, 1, sans}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        SetFont(sans, 0);
        EXPECT_EQ(cmd_change_font(c.code, 0x123456), c.result);
        EXPECT_EQ(lx_current_font(), c.font);
    }
    // A code in the text switches while measuring and the start font is
    // back afterwards.
    SetFont(sans, 0);
    unsigned short text[] = {'i', 1, 'i', 0};
    int mono_i = texttest::ft_advance(built_font("LiberationMono.ttf"), 30, 'i');
    EXPECT_EQ(lx_stringwidth(text, 3), CharWidth('i') + mono_i);
    EXPECT_EQ(lx_current_font(), sans);
    // A closed font's code selects nothing.
    Font *closed = OpenFont("LiberationSerif", 20, 1);
    Font *one[] = {closed};
    RegisterFontList(one, 1);
    CloseFont(closed);
    SetFont(sans, 0);
    EXPECT_EQ(cmd_change_font(1, 0), 0);
    EXPECT_EQ(lx_current_font(), sans);
    // No pair is kerned across a code, in measuring as in drawing: the
    // width of A, code, V is that of A and V apart, and so is the drawing.
    Font *both[] = {sans, sans};
    RegisterFontList(both, 2);
    SetFont(sans, 0);
    lookup_kerning('A', 'V');
    SizeCache *cache = text_find_sizecache(static_cast<FaceRecord *>(sans->face), 16, 0);
    KernBucket *kb = cache->kerning[((uint32_t('A') << 16) | 'V') % KERN_BUCKETS];
    ASSERT_NE(kb, nullptr);
    for (unsigned i = 0; i < kb->count; i++)
        if (kb->entries[i].left == 'A' && kb->entries[i].right == 'V')
            kb->entries[i].kern = -7;
    unsigned short switched[] = {'A', 2, 'V', 0};
    int apart = CharWidth('A') + CharWidth('V');
    EXPECT_EQ(lx_stringwidth(switched, 3), apart);
    clear();
    lx_textblock(100, 100, 0, switched, 3, 0, 0, 0);
    std::vector<unsigned char> line = snapshot();
    clear();
    DrawString(100, 100, "A");
    DrawString(100 + CharWidth('A'), 100, "V");
    EXPECT_TRUE(line == snapshot()) << "the drawn V is not where the measurement puts it";
    // Without a list the code takes no room.
    RegisterFontList(nullptr, 0);
    unsigned short two[] = {'a', 2, 'b', 0};
    unsigned short plain[] = {'a', 'b', 0};
    EXPECT_EQ(lx_stringwidth(two, 3), lx_stringwidth(plain, 2));
}
