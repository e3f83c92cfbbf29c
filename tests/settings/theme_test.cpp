// theme_test.cpp: theme files, their lookups, resources and parameters.
#include "lx_test.h"
#include "theme_fixture.h"

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Resources = lxtest::ThemeResources;
using lxtest::make_theme;
using lxtest::theme_picture;

// Builds theme files in memory, puts them in the device's or the user's theme folder, opens them
// by name and checks what the lookups return. The open theme is global state: OpenTheme replaces
// it along with the parameters drawn from it, such as window_color and the button pictures, so a
// test opens its theme before it asks for anything. Small helpers read and write little-endian
// numbers in a file's header and pick single pixels out of a picture. The damage table uses them
// to spoil one part of a valid file at a time.
uint32_t le32(const std::string &s, size_t at) {
    return (uint32_t)(unsigned char)s[at] | (uint32_t)(unsigned char)s[at + 1] << 8 |
           (uint32_t)(unsigned char)s[at + 2] << 16 | (uint32_t)(unsigned char)s[at + 3] << 24;
}
// Stores the low byte first, so the value 8 becomes 08 00 00 00. It overwrites and does not grow
// the string: at + 3 must lie inside it.
void put32(std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        s[at + i] = (char)(v >> (8 * i));
}

// Gives the grey level of a pixel, 0 for black to 3 for white, in a picture of 2 bits per pixel.
// Four pixels share a byte with the leftmost in the top bits: x = 7 is in byte 1 with shift 0, x =
// 4 in the same byte with shift 6. x and y are not checked.
int level(const Bitmap *b, int x, int y) {
    return b->data[y * b->scanline + x / 4] >> ((3 - x % 4) * 2) & 3;
}

class ThemeTest : public lxtest::ScreenTest {
protected:
    void system_theme(const std::string &name, const std::string &file) {
        root().write("/ebrmain/themes/" + name + ".qvt", file);
    }
    // A theme here wins over the device's theme of the same name, except for "default" and in safe
    // mode.
    void user_theme(const std::string &name, const std::string &file) {
        root().write("/mnt/ext1/system/themes/" + name + ".qvt", file);
    }
    // Writes the theme as "t" and opens it. A second call in the same test replaces both the file
    // and the open theme.
    void use(const std::string &settings, const Resources &resources = {}) {
        system_theme("t", make_theme(settings, resources));
        OpenTheme("t");
    }
};

TEST_F(ThemeTest, LandscapeVariantsOfKeysAndResources) {
    // A name with "^" in front holds the value for landscape. The pictures are 4 and 8 pixels
    // wide, so the width tells which one was found.
    use("window.color=0x111111\n^window.color=0x222222\nname=plain\n",
        {{"icon", theme_picture(4, 4, 1)}, {"^icon", theme_picture(8, 4, 2)}});
    EXPECT_EQ(GetThemeInt("window.color", 0), 0x111111);
    EXPECT_EQ(window_color, 0x111111);
    // A picture found in the theme is memory that the caller frees.
    Bitmap *b = GetResource("icon", nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 4);
    free(b);

    SetOrientation(1);
    // Opened again because window_color is set when a theme is opened. Lookups by key follow the
    // orientation without that, as the last check of this test shows.
    OpenTheme("t");
    EXPECT_EQ(GetThemeInt("window.color", 0), 0x222222);
    EXPECT_EQ(window_color, 0x222222);
    // "name" has no landscape variant, so the plain key answers.
    EXPECT_STREQ(GetThemeString("name", ""), "plain");
    b = GetResource("icon", nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 8);
    EXPECT_EQ(level(b, 7, 3), 2);
    free(b);
    SetOrientation(0);
    EXPECT_EQ(GetThemeInt("window.color", 0), 0x111111);
}

// Unlike in configuration files, a backslash is an ordinary character here: "back\tslash" keeps
// its two characters. Both CRs before the LF are dropped, but the blank in front of them stays in
// the value.
TEST_F(ThemeTest, SettingsTextRules) {
    use("  \tkey = value \r\r\n"
        "# comment=1\n"
        "no equals\n"
        "a=b=c\n"
        "twice=1\ntwice=2\n"
        "num=0x1F\n"
        "raw=back\\tslash\n"
        "last=no LF");
    struct {
        const char *key, *want;
    } cases[] = {{"key ", " value "}, {"# comment", "d"},      {"a", "b=c"},     {"twice", "2"},
                 {"num", "0x1F"},     {"raw", "back\\tslash"}, {"last", "no LF"}};
    for (const auto &c : cases)
        EXPECT_STREQ(GetThemeString(c.key, "d"), c.want) << c.key;
    EXPECT_EQ(GetThemeInt("num", 0), 31);
    EXPECT_EQ(GetThemeInt("absent", 9), 9);
    const char *deflt = "x";
    EXPECT_EQ(GetThemeString("absent", deflt), deflt);
}

TEST_F(ThemeTest, RectValues) {
    // The screen is 600 by 800. A negative x or y counts from the far edge, so x = -100 gives 500,
    // and a width of -1 reaches the right edge: 600 - 500 = 100. In the same way y = -10 with
    // height -1 gives 790 and 10.
    use("neg=-100,10,-1,20\n"
        "letters=1,2,3,4,cm\n"
        "all=0x10,010,5,6,BDFRVxyz\n"
        "short=1,2\n"
        "emptyflags=1,2,3,4,\n"
        "empty=\n"
        "bottom=5,-10,10,-1\n"
        "huge=99999999999,-99999999999,1,1\n"
        "overflow=-99999999999999999999999,10,-1,20\n");
    // Fields that are missing keep the defaults, flags included. A comma with nothing after it is
    // a flags field that is empty, so it gives 0 and not 0x5. Numbers are read like C literals,
    // 010 being 8. Results are held to 16 bits: in "overflow" x stops at -32768, the width to the
    // right edge would be 600 + 32768 = 33368, and that stops at 32767.
    struct {
        const char *key;
        int x, y, w, h;
        unsigned flags;
    } cases[] = {
        {"neg", 500, 10, 100, 20, 0x5},
        {"letters", 1, 2, 3, 4, 0x22},
        {"all", 16, 8, 5, 6, 0x40 | 0x200 | 0x08 | 0x04 | 0x80},
        {"short", 1, 2, 30, 40, 0x5},
        {"emptyflags", 1, 2, 3, 4, 0},
        {"empty", 10, 20, 30, 40, 0x5},
        {"absent", 10, 20, 30, 40, 0x5},
        {"bottom", 5, 790, 10, 10, 0x5},
        {"huge", 32767, -32768, 1, 1, 0x5},
        // Found by the fuzzer: a number past 64 bits with a width counted
        // from the right edge overflowed the edge arithmetic.
        {"overflow", -32768, 10, 32767, 20, 0x5},
    };
    for (const auto &c : cases) {
        Rect r;
        GetThemeRect(c.key, &r, 10, 20, 30, 40, 0x5);
        EXPECT_EQ(r.x, c.x) << c.key;
        EXPECT_EQ(r.y, c.y) << c.key;
        EXPECT_EQ(r.w, c.w) << c.key;
        EXPECT_EQ(r.h, c.h) << c.key;
        EXPECT_EQ(r.flags, c.flags) << c.key;
    }
    // Defaults that count from the screen's edges are resolved as well,
    // whether the key is missing, empty or gives only some of the fields.
    struct {
        const char *key;
        int x, y, w, h;
    } edges[] = {
        {"absent", 500, 790, 100, 10},
        {"empty", 500, 790, 100, 10},
        {"short", 1, 2, 599, 798},
    };
    for (const auto &c : edges) {
        Rect r;
        // Edges are worked out after file and defaults are put together. For "short" the file
        // gives x = 1 and y = 2, and the default -1 then means 600 - 1 = 599 wide and 798 high.
        GetThemeRect(c.key, &r, -100, -10, -1, -1, 0);
        EXPECT_EQ(r.x, c.x) << c.key;
        EXPECT_EQ(r.y, c.y) << c.key;
        EXPECT_EQ(r.w, c.w) << c.key;
        EXPECT_EQ(r.h, c.h) << c.key;
    }
}

TEST_F(ThemeTest, EmptyLandscapeRectKeepsTheDefaults) {
    use("r=1,2,3,4\n^r=\n");
    Rect r;
    GetThemeRect("r", &r, 10, 20, 30, 40, 0);
    EXPECT_EQ(r.x, 1);
    // In landscape the key "^r" exists, though empty, so it hides "r": the result is the caller's
    // defaults and not 1,2,3,4.
    SetOrientation(2);
    GetThemeRect("r", &r, 10, 20, 30, 40, 0);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.h, 40);
}

// Gives the bytes of a real font, as the font library has to open what the theme supplies. If the
// file cannot be read the string is empty, which the caller checks.
std::string font_bytes() {
    std::ifstream in(std::string(VANTREL_DEVICE_ROOT) + "/ebrmain/fonts/LiberationMono.ttf",
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(ThemeTest, FontSpecificationsAndFontsFromTheTheme) {
    std::string ttf = font_bytes();
    ASSERT_FALSE(ttf.empty());
    use("mine=#ThemeMono,30,0xff0000\nplain=LiberationSans\nsized=LiberationSans,20\n"
        "nosize=LiberationSans,,0xffffff\nzero=LiberationSans,0\nsneaky=../../etc/evil,20\n",
        {{"themeMONO", ttf}, {"../../etc/evil", ttf}});
    // The specification is name, size and colour, and the "#" in front goes with antialias 0. The
    // resource is called "themeMONO", so the name is matched without regard to case, while the
    // extracted file takes the spelling of the specification.
    Font *f = GetThemeFont("mine", "default");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, 30);
    EXPECT_EQ(f->antialias, 0);
    EXPECT_EQ(f->color, 0xff0000);
    EXPECT_TRUE(root().exists("/tmp/fonts/ThemeMono.ttf"));
    EXPECT_EQ(root().read("/tmp/fonts/ThemeMono.ttf"), ttf);
    EXPECT_NE(strstr(f->name, "/tmp/fonts/ThemeMono.ttf"), nullptr);
    CloseFont(f);

    // A size that is missing, empty or 0 becomes 12. For the key "absent" the default is itself a
    // specification and is read by the same rules.
    struct {
        const char *key, *deflt;
        int size, color;
    } cases[] = {
        {"plain", nullptr, 12, 0},
        {"sized", nullptr, 20, 0},
        {"nosize", nullptr, 12, 0xffffff},
        {"zero", nullptr, 12, 0},
        {"absent", "LiberationSans,,0xffffff", 12, 0xffffff},
        {"absent", "#LiberationSans,16,0xffffff", 16, 0xffffff},
        {"sneaky", nullptr, 20, 0},
    };
    for (const auto &c : cases) {
        f = GetThemeFont(c.key, c.deflt);
        ASSERT_NE(f, nullptr) << c.key;
        EXPECT_EQ(f->size, c.size) << c.key;
        EXPECT_EQ(f->color, c.color) << c.key;
        CloseFont(f);
    }
    // Only plain names become files in the font folder.
    EXPECT_FALSE(root().exists("/etc/evil.ttf"));
    // With neither a key nor a default there is nothing to open, and the result is null.
    EXPECT_EQ(GetThemeFont("absent", nullptr), nullptr);

    // Opening a theme again clears the extracted fonts.
    OpenTheme("t");
    EXPECT_FALSE(root().exists("/tmp/fonts/ThemeMono.ttf"));
}

TEST_F(ThemeTest, ResourcesIgnoreCaseAndDefaultsAnswerTheRest) {
    use("", {{"ICON_File", theme_picture(16, 20, 0)}});
    // The built-in picture is passed as the default, so the check below that the result differs
    // from it proves that the theme's own picture was found.
    Bitmap *b = GetResource("icon_file", def_fileicon);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b, def_fileicon);
    EXPECT_EQ(b->width, 16);
    EXPECT_EQ(level(b, 3, 3), 0);
    free(b);

    // An absent resource gives back the default pointer itself. That is the built-in picture, so
    // unlike a picture from the theme it must not be freed.
    EXPECT_EQ(GetResource("absent", def_lock), def_lock);
    EXPECT_EQ(GetResource("absent", nullptr), nullptr);
    // A default text of this form asks for a new white picture of the given size, which the caller
    // frees. A missing height takes the width, so "*(7)" is 7 by 7, values below 1 become 1, and
    // the closing bracket may be left out.
    struct {
        const char *text;
        int w, h;
    } sizes[] = {{"*(50,10", 50, 10}, {"*(0", 1, 1}, {"*(7)", 7, 7}, {"*(-3,-4", 1, 1}};
    for (const auto &s : sizes) {
        b = GetResource("absent", s.text);
        ASSERT_NE(b, nullptr) << s.text;
        EXPECT_EQ(b->width, s.w) << s.text;
        EXPECT_EQ(b->height, s.h) << s.text;
        EXPECT_EQ(level(b, s.w - 1, s.h - 1), 3) << s.text;
        free(b);
    }
}

TEST_F(ThemeTest, WhereThemesAreFound) {
    system_theme("default", make_theme("from=system default\n"));
    user_theme("default", make_theme("from=user default\n"));
    system_theme("mine", make_theme("from=system mine\n"));
    user_theme("mine", make_theme("from=user mine\n"));
    // "default" in any case means the device's own, even though the user has one too. For other
    // names the user's folder comes first. A name that is not found, or that contains a path, ends
    // at the device's default.
    struct {
        const char *name, *from;
    } cases[] = {
        {"default", "system default"}, {"DeFault", "system default"},        {"mine", "user mine"},
        {"missing", "system default"}, {"../themes/mine", "system default"},
    };
    for (const auto &c : cases) {
        OpenTheme(c.name);
        EXPECT_STREQ(GetThemeString("from", ""), c.from) << c.name;
    }
    // The list ends with a null pointer. Both names exist in both folders, yet each is listed
    // once, with "default" in front.
    char **list = EnumThemes();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    EXPECT_STREQ(list[0], "default");
    ASSERT_NE(list[1], nullptr);
    EXPECT_STREQ(list[1], "mine");
    EXPECT_EQ(list[2], nullptr);

    // Safe mode opens and lists only the device's themes.
    user_theme("useronly", make_theme("from=user only\n"));
    emulator_set_safemode(1);
    OpenTheme("mine");
    EXPECT_STREQ(GetThemeString("from", ""), "system mine");
    // This theme exists in the user's folder only, so in safe mode it counts as missing.
    OpenTheme("useronly");
    EXPECT_STREQ(GetThemeString("from", ""), "system default");
    list = EnumThemes();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[1], nullptr);
    EXPECT_STREQ(list[1], "mine");
    EXPECT_EQ(list[2], nullptr);
}

TEST_F(ThemeTest, AThemeMayNameTheThemeThatReplacesIt) {
    system_theme("first", make_theme("next=second theme with a long name\nfrom=first\n"));
    system_theme("second theme with a long name", make_theme("from=second\n"));
    system_theme("default", make_theme("from=fallback\n"));
    OpenTheme("first");
    // The name points into the theme that is about to be replaced, so OpenTheme must not drop the
    // old theme before it is done with the name. If the name were lost, "fallback" would show up
    // below.
    OpenTheme(GetThemeString("next", "default"));
    EXPECT_STREQ(GetThemeString("from", ""), "second");
}

TEST_F(ThemeTest, TranslationLines) {
    // The language has to be set before the theme is opened, as it decides which lines apply.
    // "ru:" matches RU, a "*" in front of the colon part applies to any language, and "de:" is
    // passed over.
    snprintf(lxstate.core.lang_name, sizeof lxstate.core.lang_name, "%s", "RU");
    AddTranslation("@Ok", "from language");
    use("*:@Cancel=Star\nru:@Ok=Russian\nde:@Yes=German\n*any:@No=Also star\n");
    EXPECT_STREQ(GetLangText("@Cancel"), "Star");
    EXPECT_STREQ(GetLangText("@Ok"), "Russian");
    // A text without a translation comes back as its own key.
    EXPECT_STREQ(GetLangText("@Yes"), "@Yes");
    EXPECT_STREQ(GetLangText("@No"), "Also star");
    // Translation lines do not turn up among the settings.
    EXPECT_STREQ(GetThemeString("ru:@Ok", "d"), "d");
}

TEST_F(ThemeTest, ParametersFromTheThemeAndTheirDefaults) {
    // No theme of this name and no default theme were written, so the values below are the
    // built-in ones.
    OpenTheme("nothing-here");
    EXPECT_EQ(window_color, 0xFFFFFF);
    EXPECT_EQ(header_color, 0x555555);
    EXPECT_EQ(menu_n_color, 0xFFFFFF);
    EXPECT_EQ(menu_s_color, 0);
    EXPECT_EQ(menu_d_color, 0x555555);
    ASSERT_NE(title_font, nullptr);
    EXPECT_EQ(title_font->size, 26);
    EXPECT_EQ(title_height, title_font->height * 5 / 3);
    ASSERT_NE(header_font, nullptr);
    EXPECT_EQ(header_font->color, 0xffffff);
    EXPECT_EQ(header_font->antialias, 0);
    ASSERT_NE(button_normal, nullptr);
    EXPECT_EQ(button_normal->width, 124);
    EXPECT_EQ(button_normal->height, 32);
    // One byte is four pixels: 0xFF is four white ones. The next check takes the last byte of the
    // last of 32 rows, where 0xAA is four pixels of level 2.
    EXPECT_EQ(button_normal->data[0], 0xFF);
    EXPECT_EQ(button_selected->data[button_selected->scanline * 32 - 1], 0xAA);

    // One button image alone is not enough: both become the plain ones.
    use("menu.color.selected=0x123456\ntitle.height=50\nwindow.font=LiberationMono,22\n",
        {{"button_normal", theme_picture(10, 10, 0)}});
    EXPECT_EQ(menu_s_color, 0x123456);
    EXPECT_EQ(title_height, 50);
    ASSERT_NE(window_font, nullptr);
    EXPECT_EQ(window_font->size, 22);
    // The theme's picture is 10 wide, so 124 shows that it was set aside for lack of its partner.
    EXPECT_EQ(button_normal->width, 124);

    use("", {{"button_normal", theme_picture(10, 10, 0)},
             {"button_selected", theme_picture(10, 10, 1)}});
    EXPECT_EQ(button_normal->width, 10);
    EXPECT_EQ(level(button_selected, 0, 0), 1);
}

// Damages a valid theme in one way; each must leave the named parts absent
// and everything else working.
struct Damage {
    const char *what;
    // Changes the bytes in place or puts a whole new file there. The edits use these header
    // fields: the header's size at 16, the settings' size, start and stored length at 20, 24 and
    // 28, and from 32 the first picture's entry, with its size, its start at 36 and its name after
    // 12 bytes.
    void (*apply)(std::string &file);
    // Two separate answers, since damage to the settings must not cost the picture, nor the other
    // way round.
    bool settings_read, image_found;
};

// clang-format off
const Damage kDamages[] = {
    {"intact", [](std::string &) {}, true, true},
    {"wrong magic", [](std::string &f) { f[0] = 'X'; }, false, false},
    {"wrong version", [](std::string &f) { f[15] = 2; }, false, false},
    {"cut inside the header", [](std::string &f) { f.resize(20); }, false, false},
    {"header past the end", [](std::string &f) { put32(f, 16, (uint32_t)f.size() + 1); }, false, false},
    {"header below 32", [](std::string &f) { put32(f, 16, 8); }, false, false},
    {"settings past the end", [](std::string &f) { put32(f, 24, (uint32_t)f.size() - 2); },
     false, true},
    {"settings length too long", [](std::string &f) { put32(f, 28, 0xFFFFFFF0u); }, false,
     true},
    {"settings size mismatch", [](std::string &f) { put32(f, 20, le32(f, 20) + 1); }, false, true},
    {"huge settings size", [](std::string &f) { put32(f, 20, 0xFFFFFFFFu); }, false, true},
    {"settings stream damaged", [](std::string &f) { f[le32(f, 24) + 3] ^= 0x55; }, false,
     true},
    {"image past the end", [](std::string &f) { put32(f, 36, (uint32_t)f.size()); }, true,
     false},
    {"huge image size", [](std::string &f) { put32(f, 32, 0x7FFFFFFFu); }, true, false},
    {"image name unterminated",
     [](std::string &f) { f[32 + 12 + 3] = 'x'; }, // "img" fills the index to its end
     true, false},
    {"index entry cut short", [](std::string &f) { put32(f, 16, 32 + 10); }, true, false},
    {"image rows too short",
     [](std::string &f) {
         // A picture whose header claims more rows than its data holds.
         std::string bad = theme_picture(8, 2, 1);
         // The low byte of the height: 2 rows become 100.
         bad[2] = 100;
         // The theme is built anew around the bad picture, so the file itself is sound and just
         // the check of the picture can refuse it.
         f = make_theme("k=v\n", {{"img", bad}});
     },
     true, false},
    {"image scanline too small",
     [](std::string &f) {
         std::string bad = theme_picture(8, 2, 1);
         bad[6] = 1; // 8 pixels of 2 bits need 2 bytes a row
         f = make_theme("k=v\n", {{"img", bad}});
     },
     true, false},
};
// clang-format on

TEST_F(ThemeTest, DamagedFilesAreRefusedOrTreatedAsAbsent) {
    for (const Damage &d : kDamages) {
        // Starts from a fresh valid file each time, so that one kind of damage does not carry over
        // to the next.
        std::string file = make_theme("k=v\n", {{"img", theme_picture(8, 2, 1)}});
        d.apply(file);
        system_theme("default", file);
        OpenTheme("default");
        EXPECT_STREQ(GetThemeString("k", "d"), d.settings_read ? "v" : "d") << d.what;
        // The stand-by picture is 3 wide and the theme's is 8, so the width below tells which one
        // came back.
        Bitmap *b = GetResource("img", "*(3,3");
        ASSERT_NE(b, nullptr) << d.what;
        EXPECT_EQ(b->width, d.image_found ? 8 : 3) << d.what;
        free(b);
    }
}

TEST_F(ThemeTest, HeaderOfExactly32BytesHasOnlySettings) {
    std::string file = make_theme("k=v\n");
    // The picture index starts at byte 32, so a header of that size has no entries. The name "k"
    // exists as a setting, and that must not make it a resource.
    ASSERT_EQ(le32(file, 16), 32u);
    system_theme("default", file);
    OpenTheme("default");
    EXPECT_STREQ(GetThemeString("k", ""), "v");
    EXPECT_EQ(GetResource("k", nullptr), nullptr);
}

TEST_F(ThemeTest, BuiltInPicturesHaveTheirSizesAndContent) {
    struct {
        const Bitmap *b;
        int w, h;
        bool masked;
    } pics[] = {
        {def_hourglass, 32, 32, true},   {def_lock, 104, 68, true},
        {def_playing, 29, 28, true},     {def_battery_0, 32, 12, false},
        {def_battery_5, 32, 12, false},  {def_battery_c, 32, 12, false},
        {def_button_back, 64, 56, true}, {def_button_prev, 64, 56, true},
        {def_button_next, 64, 56, true}, {def_fileicon, 16, 20, false},
    };
    for (const auto &p : pics) {
        EXPECT_EQ(p.b->width, p.w);
        EXPECT_EQ(p.b->height, p.h);
        EXPECT_EQ(p.b->depth & 0xFF, 2);
        // The bit 0x8000 in depth says that a mask follows the pixels; the low byte is the number
        // of bits per pixel.
        EXPECT_EQ((p.b->depth & 0x8000) != 0, p.masked);
        int black = 0, white = 0, drawn = 0;
        // The mask starts right after the last pixel row and has one bit per pixel, the leftmost
        // on top, in rows of whole bytes: 29 pixels take (29 + 7) / 8 = 4 bytes. For a picture
        // without a mask this pointer is past the data and is not read.
        const unsigned char *mask = p.b->data + p.b->height * p.b->scanline;
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) {
                bool on = !p.masked || (mask[y * ((p.w + 7) / 8) + x / 8] & (0x80 >> (x % 8)));
                drawn += on;
                black += on && level(p.b, x, y) == 0;
                white += on && level(p.b, x, y) == 3;
            }
        // Something dark on a background: white paper, or the mask's holes.
        EXPECT_GT(black, 0) << p.w << "x" << p.h;
        if (p.masked)
            EXPECT_LT(drawn, p.w * p.h) << p.w << "x" << p.h;
        else
            EXPECT_GT(white, 0) << p.w << "x" << p.h;
    }
    // Each battery level shows more charge than the one below it.
    const Bitmap *levels[] = {def_battery_0, def_battery_1, def_battery_2,
                              def_battery_3, def_battery_4, def_battery_5};
    // Starts below any possible count, so the first picture passes even with no dark pixel.
    int previous = -1;
    for (const Bitmap *b : levels) {
        int dark = 0;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 32; x++)
                dark += level(b, x, y) == 0;
        // Strictly more: two neighbouring levels with the same count of black pixels would fail.
        EXPECT_GT(dark, previous);
        previous = dark;
    }
    // The size is 12 rows of 8 bytes, as 32 pixels at four per byte make 8.
    EXPECT_NE(memcmp(def_battery_c->data, def_battery_0->data, 12 * 8), 0);
}

} // namespace
