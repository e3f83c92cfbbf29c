// text_fallback_test.cpp: characters the chosen face lacks are measured and
// drawn from the fallback chain's faces (the device root's DejaVu, Noto,
// Droid and Symbola fonts); a character no face has keeps the face's box.
#include "lx_inside.h"
#include "text_test_util.h"

#include "../../runtime/settings/settings.h"
#include "../../runtime/text/text_cache.h"

#include <string>

using texttest::Box;
using texttest::ft_advance;
using texttest::TextTest;

namespace {

class FallbackTest : public TextTest {
protected:
    // The chain from device settings, as the device would read them.
    void set_chain(const std::string &settings) {
        root().write("/etc/device.cfg", settings);
        lx_cfg_reset();
        lx_text_fallback_reset();
    }
    std::string font_file(const char *name) {
        return root().path(std::string("/ebrmain/fonts/") + name + ".ttf");
    }
};

struct ScriptCase {
    const char *what;
    const char *utf8;
    unsigned long code;
    const char *sans_face; // the face LiberationSans requests get it from
    const char *mono_face; // and LiberationMono requests
};
// clang-format off
const ScriptCase kScripts[] = {
    {"Arabic",          "\xD8\xA8",     0x0628, "NotoSansArabic",        "DejaVuSansMono"},
    {"Hebrew",          "\xD7\x90",     0x05D0, "NotoSansHebrew",        "NotoSansHebrew"},
    {"CJK",             "\xE4\xB8\xAD", 0x4E2D, "DroidSansFallbackFull", "DroidSansFallbackFull"},
    {"Korean",          "\xED\x95\x9C", 0xD55C, "BaekmukDotum",          "BaekmukDotum"},
    {"symbol",          "\xE2\x9C\x93", 0x2713, "DejaVuSans",            "DejaVuSansMono"},
    {"monochrome emoji","\xE2\xAD\x90", 0x2B50, "Symbola",               "Symbola"},
};
// clang-format on

TEST_F(FallbackTest, ACharacterOfEachScriptComesFromTheFirstFaceThatHasIt) {
    for (const char *primary : {"LiberationSans", "LiberationMono"}) {
        Font *f = open(primary, 24);
        ASSERT_NE(f, nullptr);
        for (const ScriptCase &c : kScripts) {
            SCOPED_TRACE(std::string(primary) + " " + c.what);
            SetFont(f, 0);
            ASSERT_EQ(char_index(static_cast<unsigned short>(c.code)), 0u)
                << "the chosen face has it itself";
            const char *face = primary[10] == 'M' ? c.mono_face : c.sans_face;
            int expected = ft_advance(font_file(face), 24, c.code);
            ASSERT_GT(expected, 0);
            EXPECT_EQ(StringWidth(c.utf8), expected);
            EXPECT_EQ(CharWidth(static_cast<unsigned short>(c.code)), expected);
            clear();
            const int x = 40, y = 30;
            DrawString(x, y, c.utf8);
            Box b = ink(0, 0, 300, 200);
            EXPECT_GT(b.w * b.h, 40) << "no ink";
            EXPECT_EQ(ink_outside(x - 2, y - 4, expected + 4, f->line_height + 8), 0);
            // Not the face's box for what it lacks.
            std::vector<unsigned char> drawn = snapshot();
            clear();
            DrawString(x, y, "\xCD\xB8"); // U+0378: no face has it
            EXPECT_NE(drawn, snapshot());
        }
    }
}

TEST_F(FallbackTest, AMissingGlyphNoFaceHasIsTheFacesBoxAsWithoutAChain) {
    const char *const missing[] = {"\xCD\xB8", "\xEE\x80\x80"}; // U+0378, U+E000
    struct Seen {
        std::vector<std::vector<unsigned char>> pictures;
        std::vector<int> widths;
    };
    auto draw = [&](Seen &seen) {
        Font *f = OpenFont("LiberationSans", 20, 1); // closed after: no cache outlives it
        ASSERT_NE(f, nullptr);
        SetFont(f, 0);
        for (const char *s : missing) {
            clear();
            DrawString(30, 30, s);
            EXPECT_GT(ink(0, 0, 200, 100).w, 0) << "the box has ink";
            seen.pictures.push_back(snapshot());
            seen.widths.push_back(StringWidth(s));
        }
        CloseFont(f);
    };
    Seen with_chain, without;
    draw(with_chain);
    set_chain("fontfallback=\nfontfallbackmono=\n");
    draw(without);
    EXPECT_TRUE(with_chain.pictures == without.pictures);
    int box = ft_advance(font_file("LiberationSans"), 20, 0x0378);
    EXPECT_EQ(with_chain.widths, (std::vector<int>{box, box}));
    EXPECT_EQ(without.widths, with_chain.widths);
}

TEST_F(FallbackTest, TheChainIsADeviceSetting) {
    set_chain("fontfallback=Symbola, NoSuchFace\nfontfallbackmono=\n");
    Font *f = open("LiberationMono", 24);
    SetFont(f, 0);
    // Only Symbola is asked, for mono requests too; a face that is not
    // there is skipped.
    EXPECT_EQ(StringWidth("\xE2\x9C\x93"), ft_advance(font_file("Symbola"), 24, 0x2713));
    EXPECT_EQ(StringWidth("\xD7\x90"), ft_advance(font_file("LiberationMono"), 24, 0x0378))
        << "Hebrew is the face's box without its face in the chain";
}

TEST_F(FallbackTest, AGlyphTheFaceHasIsItsOwn) {
    Font *f = open("LiberationSans", 24);
    SetFont(f, 0);
    for (unsigned long c : {0x41ul, 0x436ul, 0x263Aul}) // A, ж, ☺ are LiberationSans's
        EXPECT_EQ(CharWidth(static_cast<unsigned short>(c)),
                  ft_advance(font_file("LiberationSans"), 24, c))
            << c;
}

} // namespace

namespace {

// Emoji beyond U+FFFF arrive as surrogate pairs: one character, measured
// and drawn from the chain's first face that has it (DejaVuSans), in a
// line with others as alone.
TEST_F(FallbackTest, ACharacterBeyondTheSixteenBitPlaneIsOneCharacter) {
    Font *f = open("LiberationSans", 24);
    SetFont(f, 0);
    const char *grin = "\xF0\x9F\x98\x80"; // U+1F600
    int w = ft_advance(font_file("DejaVuSans"), 24, 0x1F600);
    ASSERT_GT(w, 0);
    EXPECT_EQ(StringWidth(grin), w);
    std::string line = std::string("a") + grin + "b";
    EXPECT_EQ(StringWidth(line.c_str()), StringWidth("a") + w + StringWidth("b"));
    clear();
    DrawString(40, 30, grin);
    Box b = ink(0, 0, 300, 200);
    EXPECT_GT(b.w * b.h, 100);
    EXPECT_EQ(ink_outside(38, 26, w + 4, f->line_height + 8), 0);
    // In the line, between a and b, the same picture.
    std::vector<int> alone, in_line;
    for (int y = 26; y < 30 + f->line_height + 4; y++)
        for (int x = 41; x < 40 + w - 1; x++)
            alone.push_back(fb(x, y));
    clear();
    DrawString(40 - StringWidth("a"), 30, line.c_str());
    for (int y = 26; y < 30 + f->line_height + 4; y++)
        for (int x = 41; x < 40 + w - 1; x++)
            in_line.push_back(fb(x, y));
    EXPECT_TRUE(alone == in_line);
}

} // namespace
