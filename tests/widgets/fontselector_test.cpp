// fontselector_test.cpp: the font selector on the frame buffer and the
// record of updates: the panel, the current value, the styled faces of the
// result, keys, the sample drawn after a pause, the pointer and closing.
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "modal_support.h"

using namespace modaltest;

namespace {

struct Result {
    std::string face, bold, italic, bolditalic;
};
std::vector<Result> results;
void on_font(char *face, char *bold, char *italic, char *bolditalic) {
    results.push_back(Result{face, bold, italic, bolditalic});
}
std::string styles(const Result &r) {
    return r.face + " | " + r.bold + " | " + r.italic + " | " + r.bolditalic;
}

// The faces of the device's fonts folder, in the order EnumFonts lists them.
// clang-format off
const char *const kFaces[] = {
    "LiberationMono",  "LiberationMono-Bold",  "LiberationMono-BoldItalic",  "LiberationMono-Italic",
    "LiberationSans",  "LiberationSans-Bold",  "LiberationSans-BoldItalic",  "LiberationSans-Italic",
    "LiberationSerif", "LiberationSerif-Bold", "LiberationSerif-BoldItalic", "LiberationSerif-Italic",
};
// clang-format on
const int kSansIndex = 4;

class FontSelectorTest : public ModalTest {
protected:
    void SetUp() override {
        ModalTest::SetUp();
        // The Liberation faces alone: the fallback chain's faces of the
        // device root are fonts too, but not the ones these cases list.
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(root().path("/ebrmain/fonts"), ec))
            if (e.path().filename().string().rfind("Liberation", 0) != 0)
                std::filesystem::remove(e.path(), ec);
        results.clear();
        ClearScreen();
        FullUpdate();
        // The panel's geometry on a 600 x 800 screen, from the theme fonts.
        int hsize = header_font->size;
        itemh = menu_n_font->size + 4;
        maxn = (800 / 3 - hsize - 10) / itemh;
        dh = hsize + maxn * itemh + 10;
        dy = 800 - dh - 34;
        iy = dy + hsize + 6;
        SetFont(menu_s_font, -1);
        ftw = StringWidth("Lucida Sans Unicode Italic  ");
        if (ftw > 200)
            ftw = 200;
        szw = StringWidth(" 99 ");
    }
    void open(const char *current, int withsize = 1) {
        OpenFontSelector("Font", current, withsize, on_font);
        run_for(10);
    }
    // The row of the page whose line carries the selection bar in the
    // column starting at x (black when active, grey otherwise), or -1.
    int selected_row(int x, int grey) {
        for (int i = 0; i < maxn; i++)
            if (lxtest::GreyAt(x + 1, iy + i * itemh + 1) == grey)
                return i;
        return -1;
    }
    int face_row(int grey = 0) { return selected_row(10, grey); }
    int size_row(int grey = 0) { return selected_row(ftw + 25, grey); }
    int row_y(int i) { return iy + i * itemh + itemh / 2; }
    // The sample box, right of the columns.
    int sample_ink() {
        int left = ftw + 25 + szw + 15, n = 0;
        for (int y = iy; y < iy + maxn * itemh; y++)
            for (int x = left; x < 600 - 4 - 15; x++)
                n += lxtest::GreyAt(x, y) < 128;
        return n;
    }

    int itemh = 0, maxn = 0, dh = 0, dy = 0, iy = 0, ftw = 0, szw = 0;
};

TEST_F(FontSelectorTest, OpensAtTheBottomWithTheSampleAndGivesTheScreenBackOnCancel) {
    draw_pattern();
    FullUpdate();
    std::vector<unsigned char> before = frame();
    int from = offscreen_update_count();
    open("LiberationSans,23");
    // Drawn whole with the sample, and shown with a full update.
    std::vector<UpdateRecord> u = updates_from(from);
    ASSERT_FALSE(u.empty());
    EXPECT_EQ(u.back().kind, WINSYS_UPDATE_FULL);
    EXPECT_EQ(lxtest::GreyAt(300, dy + 2), 0x55); // title bar
    EXPECT_EQ(face_row(), kSansIndex % maxn);
    EXPECT_EQ(size_row(0xAA), 10 % maxn); // 24, the eleventh size, in grey
    EXPECT_GT(sample_ink(), 100);
    // Above the panel nothing changed.
    for (int y = 0; y < dy; y++)
        ASSERT_EQ(memcmp(&frame()[(size_t)y * 600], &before[(size_t)y * 600], 600), 0) << y;

    from = offscreen_update_count();
    send_key(KC_BACK);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(describe(updates_from(from)), describe(aligned(0, dy, 600, dh + 4, 0)));
}

TEST_F(FontSelectorTest, TheCurrentValueSelectsAFaceAndSizeAndOkGivesItsFourStyles) {
    struct Case {
        const char *current;
        int withsize;
        std::vector<int> keys;
        const char *expected;
    } cases[] = {
        {"LiberationSans,23",
         1,
         {},
         "LiberationSans,24 | LiberationSans-Bold,24 | LiberationSans-Italic,24 | "
         "LiberationSans-BoldItalic,24"},
        {"LiberationSans",
         1,
         {},
         "LiberationSans,18 | LiberationSans-Bold,18 | LiberationSans-Italic,18 | "
         "LiberationSans-BoldItalic,18"},
        // Letter case is ignored; a bold face is its own bold face; a size
        // above every offered one takes the largest.
        {"liberationserif-bold,60",
         1,
         {},
         "LiberationSerif-Bold,50 | LiberationSerif-Bold,50 | LiberationSerif-BoldItalic,50 | "
         "LiberationSerif-BoldItalic,50"},
        // Without sizes the result has none, and right stays in the faces.
        {"LiberationMono,30",
         0,
         {KC_RIGHT, KC_DOWN},
         "LiberationMono-Bold | LiberationMono-Bold | LiberationMono-BoldItalic | "
         "LiberationMono-BoldItalic"},
        // Down on the last face wraps to the first; up on the first to the last.
        {"LiberationSerif-Italic,12",
         1,
         {KC_DOWN},
         "LiberationMono,12 | LiberationMono-Bold,12 | LiberationMono-Italic,12 | "
         "LiberationMono-BoldItalic,12"},
        {"LiberationMono",
         1,
         {KC_UP},
         "LiberationSerif-Italic,18 | LiberationSerif-BoldItalic,18 | LiberationSerif-Italic,18 | "
         "LiberationSerif-BoldItalic,18"},
        // Sizes: right, up twice (16, 15), left back to the faces, down.
        {"LiberationSans",
         1,
         {KC_RIGHT, KC_UP, KC_UP, KC_LEFT, KC_DOWN},
         "LiberationSans-Bold,15 | LiberationSans-Bold,15 | LiberationSans-BoldItalic,15 | "
         "LiberationSans-BoldItalic,15"},
        // The size column wraps too; next page chooses like OK.
        {"LiberationSans,10",
         1,
         {KC_RIGHT, KC_UP, KC_NEXT},
         "LiberationSans,50 | LiberationSans-Bold,50 | LiberationSans-Italic,50 | "
         "LiberationSans-BoldItalic,50"},
        // A name that is not there selects the first face.
        {"NoSuchFont,20",
         1,
         {},
         "LiberationMono,20 | LiberationMono-Bold,20 | LiberationMono-Italic,20 | "
         "LiberationMono-BoldItalic,20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        results.clear();
        open(c.current, c.withsize);
        for (int k : c.keys)
            send_key(k);
        if (results.empty())
            send_key(KC_OK);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(styles(results[0]), c.expected);
        EXPECT_EQ(GetEventHandler(), app_handler);
    }
}

TEST_F(FontSelectorTest, AFamilyWithoutAStyleGivesTheChosenFaceForIt) {
    unlink(root().path("/ebrmain/fonts/LiberationMono-Bold.ttf").c_str());
    unlink(root().path("/ebrmain/fonts/LiberationMono-BoldItalic.ttf").c_str());
    open("LiberationMono,20");
    send_key(KC_OK);
    open("LiberationMono-Italic,20");
    send_key(KC_OK);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(
        styles(results[0]),
        "LiberationMono,20 | LiberationMono,20 | LiberationMono-Italic,20 | LiberationMono,20");
    EXPECT_EQ(styles(results[1]), "LiberationMono-Italic,20 | LiberationMono-Italic,20 | "
                                  "LiberationMono-Italic,20 | LiberationMono-Italic,20");
}

TEST_F(FontSelectorTest, LeftInTheFaceColumnAndPreviousPageCancel) {
    for (int k : {KC_LEFT, KC_PREV}) {
        open("LiberationSans");
        send_key(k);
        EXPECT_EQ(GetEventHandler(), app_handler);
    }
    EXPECT_TRUE(results.empty());
}

TEST_F(FontSelectorTest, TheSampleFollowsOnlyOnceTheUserPauses) {
    open("LiberationMono,12");
    int small_ink = sample_ink();
    send_key(KC_RIGHT);
    EXPECT_EQ(size_row(), 2);
    EXPECT_EQ(face_row(0xAA), 0);
    int from = offscreen_update_count();
    // Three steps to 15, 300 ms apart: each redraws the columns only.
    for (int i = 0; i < 3; i++) {
        send_key(KC_DOWN);
        run_for(280);
    }
    std::vector<UpdateRecord> u = updates_from(from);
    ASSERT_EQ(u.size(), 3u);
    for (const UpdateRecord &r : u)
        EXPECT_EQ(describe(r), describe(aligned(0, dy, 596, dh, 1)));
    EXPECT_EQ(size_row(), 5);
    EXPECT_EQ(sample_ink(), small_ink);
    // 750 ms after the last step the sample is drawn at 15 pixels.
    run_for(750 - 300 + 40);
    u = updates_from(from);
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u.back().kind, WINSYS_UPDATE_FULL);
    EXPECT_GT(sample_ink(), small_ink);
    send_key(KC_BACK);
}

TEST_F(FontSelectorTest, AChangeOfColumnKeepsTheSampleAndItsPendingRedraw) {
    open("LiberationMono,12");
    int ink = sample_ink();
    int from = offscreen_update_count();
    send_key(KC_DOWN); // another face: the sample is due in 750 ms
    send_key(KC_RIGHT);
    std::vector<UpdateRecord> u = updates_from(from);
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(describe(u[1]), describe(aligned(0, dy, 596, dh, 0)));
    EXPECT_EQ(sample_ink(), ink);
    run_for(800);
    EXPECT_EQ(updates_from(from).back().kind, WINSYS_UPDATE_FULL);
    EXPECT_NE(sample_ink(), ink); // bold
    send_key(KC_BACK);
}

void no_answer(int) {}

TEST_F(FontSelectorTest, TheSampleWaitsUnderAQuestionAndFollowsOnceItHasGone) {
    open("LiberationMono,12");
    int ink = sample_ink();
    send_key(KC_DOWN); // another face: the sample is due in 750 ms
    // A question opens over the selector before then (the USB cable, say).
    Dialog(ICON_QUESTION, "Title", "Text", "@OK", "@Cancel", no_answer);
    run_for(10);
    std::vector<unsigned char> asked = frame();
    run_for(1500);
    EXPECT_TRUE(frame() == asked) << "the sample was drawn over the question";
    send_key(KC_BACK); // the question goes; the selector has the keys again
    run_for(1000);
    EXPECT_NE(sample_ink(), ink) << "the sample owed is never drawn";
    send_key(KC_BACK);
    EXPECT_EQ(GetEventHandler(), app_handler);
}

TEST_F(FontSelectorTest, TappingTheSelectedFaceChoosesItAndAnotherOnlySelectsIt) {
    open("LiberationSans,20");
    int row = kSansIndex % maxn;
    tap(40, row_y(row + 2)); // LiberationSans-BoldItalic
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(face_row(), row + 2);
    // A tap in the size column makes it active and selects there: a new
    // selection, so the columns come with a black-and-white update.
    int from = offscreen_update_count();
    tap(ftw + 30, row_y(0));
    EXPECT_EQ(describe(updates_from(from)), describe(aligned(0, dy, 596, dh, 1)));
    EXPECT_EQ(size_row(), 0);
    EXPECT_EQ(face_row(0xAA), row + 2);
    EXPECT_TRUE(results.empty());
    tap(40, row_y(row + 2));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].face, "LiberationSans-BoldItalic,10");

    // Below the thumb of the face scroll bar: the first face of the next
    // page; a tap above the panel cancels.
    results.clear();
    open("LiberationMono,20");
    tap(ftw + 14, iy + maxn * itemh - 3);
    EXPECT_EQ(face_row(), 0); // face maxn, first of its page
    tap(300, 100);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(GetEventHandler(), app_handler);
}

TEST_F(FontSelectorTest, WithoutFontsNothingOpens) {
    for (const char *face : kFaces)
        unlink(root().path(std::string("/ebrmain/fonts/") + face + ".ttf").c_str());
    draw_pattern();
    FullUpdate();
    std::vector<unsigned char> before = frame();
    open("LiberationSans");
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(frame(), before);
}

} // namespace
