// term_screen_test.cpp: the terminal's screen: frame, help line and scroll
// bar geometry, the page functions' first, last and tail_shown, wrapping,
// font size changes and rotation.
#include "term_fixture.h"

#include <string.h>

#include <vector>

using termtest::TermTest;

namespace {

const int BORDER = 170; // grey of 0xaaaaaa
const int THUMB = 85;   // grey of 0x555555

class TermScreenTest : public TermTest {
protected:
    // A terminal without shell showing lines "line 0" ... on the screen.
    void fill(Term &t, int count, const char *tail) {
        for (int i = 0; i < count; i++) {
            std::string s = "line " + std::to_string(i) + "\n";
            t.output(s.data(), s.size());
        }
        t.output(tail, strlen(tail));
    }
    int row_height(Term &t) {
        SetFont(t.text_font, 0);
        return TextRectHeight(StringWidth("line 1"), "line 1", 0);
    }
    // Rows of one-row lines that fit drawn downwards and upwards.
    int fit_forward(Term &t) {
        int h = row_height(t), n = 0;
        for (int y = t.area_y; y < t.area_h && y + h <= t.area_h; y += h + 5)
            n++;
        return n;
    }
    int fit_backward(Term &t) {
        int h = row_height(t), n = 0;
        for (int y = t.area_h; y >= t.area_y && y - h >= t.area_y; y -= h + 5)
            n++;
        return n;
    }
    std::vector<unsigned char> snapshot() const {
        Canvas *c = hw_getframebuffer();
        return std::vector<unsigned char>(c->pixels, c->pixels + c->scanline * c->height);
    }
};

TEST_F(TermScreenTest, FrameHelpLineAndScrollBar) {
    Term t(Term::detached);
    t.redrawAll();
    ASSERT_EQ(ScreenWidth(), 600);
    ASSERT_EQ(ScreenHeight(), 800);
    SetFont(t.help_font, 0);
    int th = TextRectHeight(StringWidth(": Command"), ": Command", 0);
    ASSERT_GT(th, 0);

    EXPECT_EQ(t.area_x, 2);
    EXPECT_EQ(t.area_y, 2);
    // Portrait is too narrow for the whole help line: it takes two rows.
    EXPECT_EQ(t.area_h, 796 - 2 * th);
    EXPECT_EQ(t.area_w, 586);
    EXPECT_EQ(t.scroll_x, 589);
    EXPECT_EQ(t.scroll_w, 10);
    EXPECT_EQ(t.scroll_h, t.area_h);

    // The frame on three sides; the separator line takes the right one.
    for (int y : {0, 1, 799, 798})
        EXPECT_EQ(fb(300, y), BORDER) << y;
    EXPECT_EQ(fb(0, 400), BORDER);
    EXPECT_EQ(fb(1, 400), BORDER);
    EXPECT_EQ(fb(599, 400), 0);
    EXPECT_EQ(fb(588, 400), 0);
    // An empty buffer fills the whole track with the thumb colour.
    for (int y : {2, 400, t.area_y + t.area_h - 1})
        for (int x : {589, 598})
            EXPECT_EQ(fb(x, y), THUMB) << x << "," << y;
    EXPECT_EQ(fb(587, 400), 255);
    // The help line: a grey band with the signs and texts in black, the
    // menu key's text ending the second row.
    int band = 798 - 2 * th;
    EXPECT_EQ(fb(2, band), BORDER);
    EXPECT_EQ(fb(597, band + 2 * th - 1), BORDER);
    EXPECT_GT(ink(2, band, 596, th), 200);
    EXPECT_GT(ink(2, band + th, 596, th), 200);
    // The second row holds the menu key's text alone, centred.
    int menu_w = StringWidth(GetLangText("@Term_help_menu"));
    int menu_x = 2 + (596 - menu_w) / 2;
    EXPECT_GT(ink(menu_x, band + th, menu_w, th), 50);
    EXPECT_EQ(ink(2, band + th, menu_x - 2, th) +
                  ink(menu_x + menu_w, band + th, 598 - menu_x - menu_w, th),
              0);
    EXPECT_EQ(ink(2, band - 3, 586, 3), 0);
    EXPECT_EQ(offscreen_update_count(), 1);
    EXPECT_EQ(offscreen_update(0).kind, WINSYS_UPDATE_FULL);

    // With the keyboard open the area ends above it and has no help line.
    t.kb_top = 500;
    t.redrawAll();
    EXPECT_EQ(t.area_h, 496);
    EXPECT_EQ(fb(300, 498), BORDER);
    EXPECT_EQ(fb(300, 499), BORDER);
    EXPECT_EQ(fb(593, 497), THUMB);
}

TEST_F(TermScreenTest, PageFunctionsFirstLastAndTail) {
    enum Op { FOLLOW, FORWARD, BACKWARD };
    struct Case {
        const char *name;
        const char *tail;
        Op op;
        int arg; // in rows of the page (below)
        int first, last, tail_shown;
        bool drawn;
    };
    Term probe(Term::detached);
    probe.redrawAll();
    const int kf = fit_forward(probe), kb = fit_backward(probe);
    ASSERT_GT(kf, 10);
    const int N = 100;
    const Case cases[] = {
        {"follow", "", FOLLOW, 0, N - kb, N - 1, 1, true},
        {"follow with prompt", "vt$ ", FOLLOW, 0, N - kb + 1, N - 1, 1, true},
        // The line that did not fit is not counted: the next page begins with it.
        {"first page", "", FORWARD, 0, 0, kf - 1, 0, true},
        {"last page from its start", "", FORWARD, N - kf, N - kf, N - 1, 0, true},
        {"prompt fits below", "vt$ ", FORWARD, N - kf + 1, N - kf + 1, N - 1, 1, true},
        {"prompt does not fit", "vt$ ", FORWARD, N - kf, N - kf, N - 1, 0, true},
        {"page ending in the middle", "", BACKWARD, 50, 50 - kb + 1, 50, 0, true},
        {"page ending at a full first page", "", BACKWARD, kb - 1, 0, kb - 1, 0, true},
        {"forward beyond the last line", "", FORWARD, N, -1, -1, -1, false},
        {"backward from line 0", "", BACKWARD, 0, -1, -1, -1, false},
    };
    for (const Case &c : cases) {
        Term t(Term::detached);
        fill(t, N, c.tail);
        t.redrawAll();
        t.first = t.last = -1;
        t.tail_shown = 0xff;
        int updates = full_updates();
        switch (c.op) {
        case FOLLOW: t.redraw(); break;
        case FORWARD: t.redraw_forward(c.arg); break;
        case BACKWARD: t.redraw_backward(c.arg); break;
        }
        EXPECT_EQ(full_updates(), updates + (c.drawn ? 1 : 0)) << c.name;
        if (!c.drawn) {
            EXPECT_EQ(t.first, -1) << c.name;
            EXPECT_EQ(t.tail_shown, 0xff) << c.name;
            continue;
        }
        EXPECT_EQ(t.first, c.first) << c.name;
        EXPECT_EQ(t.last, c.last) << c.name;
        EXPECT_EQ(t.tail_shown, c.tail_shown) << c.name;
    }
}

TEST_F(TermScreenTest, ScrollThumbShowsThePage) {
    Term t(Term::detached);
    fill(t, 100, "");
    t.redrawAll();
    t.redraw_forward(0);
    double r = t.scroll_h / 100.0;
    int size = static_cast<int>(t.last * r + 0.5);
    EXPECT_EQ(fb(t.scroll_x + 4, t.scroll_y), THUMB);
    EXPECT_EQ(fb(t.scroll_x + 4, t.scroll_y + size - 1), THUMB);
    EXPECT_EQ(fb(t.scroll_x + 4, t.scroll_y + size + 1), BORDER);
    // The newest page puts the thumb at the bottom.
    t.redraw();
    EXPECT_EQ(fb(t.scroll_x + 4, t.scroll_y + t.scroll_h - 1), THUMB);
    EXPECT_EQ(fb(t.scroll_x + 4, t.scroll_y), BORDER);
}

TEST_F(TermScreenTest, WrapTakesTheLongestPrefixBetweenCharacters) {
    Term t(Term::detached);
    t.redrawAll();
    SetFont(t.text_font, 0);
    int per_row = t.area_w / CharWidth('a');
    std::string euro;
    for (int i = 0; i < 150; i++)
        euro += (i % 3 ? "\xe2\x82\xac" : "b"); // three-byte characters between letters
    std::string cyr;
    for (int i = 0; i < 200; i++)
        cyr += "\xd1\x8f";
    const std::pair<const char *, std::string> cases[] = {
        {"ascii two and a half rows", std::string(per_row * 5 / 2, 'a')},
        {"exactly one row", std::string(per_row, 'a')},
        {"two-byte characters", cyr},
        {"three-byte characters", euro},
        {"broken sequences", std::string(300, '\xe2') + "\xc3"},
        {"words",
         std::string(40, ' ') + "the quick brown fox jumps over the lazy dog again and again"},
        {"empty", ""},
    };
    std::vector<size_t> starts;
    std::vector<unsigned short> codes(4096);
    for (const auto &c : cases) {
        const std::string &s = c.second;
        t.wrap(s.data(), s.size(), starts);
        ASSERT_FALSE(starts.empty()) << c.first;
        EXPECT_EQ(starts[0], 0u) << c.first;
        int whole = utf2ucs(s.c_str(), codes.data(), 4096);
        for (size_t i = 0; i < starts.size(); i++) {
            size_t end = i + 1 < starts.size() ? starts[i + 1] : s.size();
            ASSERT_LT(starts[i], end + (s.empty() ? 1 : 0)) << c.first;
            std::string row = s.substr(starts[i], end - starts[i]);
            EXPECT_LE(StringWidth(row.c_str()), t.area_w) << c.first << " row " << i;
            // Never inside a character: both sides decode to the whole.
            std::string before = s.substr(0, starts[i]), after = s.substr(starts[i]);
            EXPECT_EQ(utf2ucs(before.c_str(), codes.data(), 4096) +
                          utf2ucs(after.c_str(), codes.data(), 4096),
                      whole)
                << c.first << " row " << i;
            if (i + 1 < starts.size()) {
                // One more character would not have fitted: the character
                // that begins at the row's end as the whole line decodes it
                // (a lead byte takes the bytes after it whatever they are,
                // so a byte more of a broken run is not that character).
                unsigned char lead = static_cast<unsigned char>(s[end]);
                size_t len = lead >= 0xE0 && lead <= 0xEF && end + 2 < s.size()   ? 3
                             : lead >= 0xC0 && lead <= 0xDF && end + 1 < s.size() ? 2
                                                                                  : 1;
                std::string next_char = s.substr(starts[i], end - starts[i] + len);
                EXPECT_GT(StringWidth(next_char.c_str()), t.area_w) << c.first << " row " << i;
            }
        }
    }
    t.wrap(cases[0].second.data(), cases[0].second.size(), starts);
    EXPECT_EQ(starts.size(), 3u);
    t.wrap(cases[1].second.data(), cases[1].second.size(), starts);
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(TermScreenTest, CharacterWiderThanTheAreaTakesARowOfItsOwn) {
    Term t(Term::detached);
    t.output("ab\xd1\x8f\n", 5);
    t.redrawAll();
    t.area_w = 3;
    std::vector<size_t> starts;
    t.wrap("ab\xd1\x8f", 4, starts);
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 2}));
    // The page shows one character per row, each row as tall as any other,
    // and nothing below the third.
    t.redraw_forward(0);
    EXPECT_EQ(t.last, 0);
    int h = row_height(t);
    for (int row = 0; row < 3; row++)
        EXPECT_GT(ink(t.area_x, t.area_y + row * (h + 5), t.area_w, h), 0) << "row " << row;
    EXPECT_EQ(ink(t.area_x, t.area_y + 3 * (h + 5), t.area_w, t.area_h - 3 * (h + 5)), 0);
}

TEST_F(TermScreenTest, HugeLineIsWrappedAndShown) {
    Term t(Term::detached);
    std::string huge;
    for (int i = 0; huge.size() < (1 << 20); i++)
        huge += "{\"key" + std::to_string(i) + "\":\"value\"},";
    huge.push_back('\n');
    t.output("before\n", 7);
    t.output(huge.data(), huge.size());
    t.redrawAll();
    // The page shows the end of the huge line only.
    EXPECT_EQ(t.first, 2);
    EXPECT_EQ(t.last, 1);
    EXPECT_GT(ink(t.area_x, t.area_y, t.area_w, t.area_h), 1000);
    t.redraw_forward(1);
    EXPECT_EQ(t.first, 1);
    EXPECT_EQ(t.last, 1);
    EXPECT_EQ(t.tail_shown, 0);
    // A page ending in the huge line stands for it alone, so that paging up
    // moves on to the line above instead of drawing the same page again.
    t.redraw_backward(1);
    EXPECT_EQ(t.first, 1);
    EXPECT_EQ(t.last, 1);
    std::vector<size_t> starts;
    t.wrap(huge.data(), huge.size() - 1, starts);
    SetFont(t.text_font, 0);
    size_t per_row = static_cast<size_t>(t.area_w / CharWidth('a'));
    EXPECT_EQ(starts.size(), (huge.size() - 1 + per_row - 1) / per_row);
}

TEST_F(TermScreenTest, EmptyLinesKeepARowOfHeight) {
    Term t(Term::detached);
    t.output("a\n\n\nb\n", 6);
    t.redrawAll();
    t.redraw_forward(0);
    int h = row_height(t);
    // "b" is the fourth row: rows of empty lines are as tall as others.
    int y_b = t.area_y + 3 * (h + 5);
    EXPECT_GT(ink(t.area_x, y_b, t.area_w, h), 0);
    EXPECT_EQ(ink(t.area_x, t.area_y + h + 5, t.area_w, 2 * h + 5), 0);
}

TEST_F(TermScreenTest, LayoutSettingsBeyondTheScreen) {
    // Sizes far beyond any screen draw what fits (often nothing) and never
    // overflow the layout's sums.
    const struct {
        const char *ini;
        int last;  // after redraw_forward(0); -1: not checked
        int first; // after redraw_backward(40); -1: only that it lies in 0..40
    } cases[] = {
        // No room: the first line stands for the page either way.
        {"BorderWidth: 2147483647\n", 0, 40},
        // An area far taller than the lines: all of them fit.
        {"BorderWidth: -2147483648\n", -1, 0},
        {"LineGap: 2147483647\n", 0, 40},  // one row, then the page is full
        {"LineGap: -2147483648\n", -1, 0}, // rows drawn over each other: all fit
        {"ScrollW: 2147483647\n", -1, -1},
        {"ScrollW: -2147483648\n", -1, -1},
        {"ScrollBW: 2147483647\n", -1, -1},
    };
    for (const auto &c : cases) {
        folder().write("vantrel.ini", c.ini);
        Term t(Term::detached);
        fill(t, 50, "vt$ ");
        t.redrawAll();
        t.redraw_forward(0);
        EXPECT_EQ(t.first, 0) << c.ini;
        if (c.last >= 0) {
            EXPECT_EQ(t.last, c.last) << c.ini;
        }
        t.redraw_backward(40);
        EXPECT_EQ(t.last, 40) << c.ini;
        if (c.first >= 0) {
            EXPECT_EQ(t.first, c.first) << c.ini;
        } else {
            EXPECT_GE(t.first, 0) << c.ini;
            EXPECT_LE(t.first, 40) << c.ini;
        }
    }
}

TEST_F(TermScreenTest, FontSizeKeepsTheFirstLine) {
    Term t(Term::detached);
    fill(t, 100, "vt$ ");
    t.redrawAll();
    t.redraw_backward(50);
    int first = t.first;
    int updates = full_updates();
    t.increaseFont();
    EXPECT_EQ(t.font_size, 17);
    EXPECT_EQ(t.first, first);
    EXPECT_LT(t.last, 50);
    EXPECT_EQ(full_updates(), updates + 1);
    t.decreaseFont();
    t.decreaseFont();
    EXPECT_EQ(t.font_size, 15);
    EXPECT_EQ(t.first, first);

    // A size the font layer refuses changes nothing.
    Font *font = OpenFont("LiberationMono", 1, 1);
    ASSERT_NE(font, nullptr);
    CloseFont(t.text_font);
    t.text_font = font;
    t.font_size = 1;
    updates = full_updates();
    std::vector<unsigned char> before = snapshot();
    t.decreaseFont();
    EXPECT_EQ(t.font_size, 1);
    EXPECT_EQ(t.text_font, font);
    EXPECT_EQ(full_updates(), updates);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TermScreenTest, FourRotationsBringTheScreenBack) {
    Term t(Term::detached);
    fill(t, 30, "vt$ ");
    SetOrientation(1);
    t.orient_index = 3;
    t.redrawAll();
    std::vector<unsigned char> start = snapshot();
    std::vector<int> codes;
    for (int i = 0; i < 4; i++) {
        t.rotate();
        codes.push_back(GetOrientation());
        EXPECT_EQ(t.last, 29); // each turn shows the newest output
        EXPECT_EQ(t.tail_shown, 1);
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(ScreenWidth(), 800);
    EXPECT_EQ(snapshot(), start);
}

} // namespace
