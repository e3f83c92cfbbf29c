// term_typing_test.cpp: the whole program on the offscreen layer: the
// terminal with a real shell, a command typed on the on-screen keyboard with
// reader keys only, and its echo and output in the buffer and on the screen.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lx_inside.h"
#include "../../runtime/keyboard/keyboard_state.h"
#include "loop_script.h"
#include "term_fixture.h"

namespace termtest {
namespace {

// The reader keys that type text on the key-navigated keyboard from its
// idle area, using the layout's lower-case key set; ends with the OK button.
std::vector<int> keys_for(const std::string &text) {
    const uint16_t *set = kbd.keydata[kbd.clang][0];
    std::vector<int> out;
    for (char ch : text) {
        if (ch == ' ' && set[54] == ' ') {
            out.insert(out.end(), {VK_DOWN, VK_ENTER}); // bottom row, column 5
            continue;
        }
        int pos = -1;
        for (int p = 22; p < 49 && pos < 0; p++)
            if (set[p] == (unsigned char)ch)
                pos = p;
        if (pos < 0) {
            ADD_FAILURE() << "no block key for '" << ch << "'";
            return {};
        }
        int row = (pos - 22) / 9, block = (pos - 22) % 9 / 3, col = (pos - 22) % 3;
        // A short press picks the block at its middle key, (1, 1).
        out.push_back(block == 0 ? VK_LEFT : block == 1 ? VK_ENTER : VK_RIGHT);
        if (row != 1)
            out.push_back(row == 0 ? VK_UP : VK_DOWN);
        if (col != 1)
            out.push_back(col == 0 ? VK_LEFT : VK_RIGHT);
        out.push_back(VK_ENTER);
    }
    out.insert(out.end(), {VK_DOWN, VK_DOWN, VK_ENTER});
    return out;
}

struct Typing {
    int stage = 0;
    std::vector<std::string> lines; // the output buffer when hello arrived
    bool keyboard_seen = false;
    int y_echo = -1, y_hello = -1; // rows of the two lines on the screen
    int font_height = 0;
};
Typing typing;

// The row where text drawn at (x, y) in font on white matches the screen,
// for the first such y; -1 when nowhere.
int find_row(const std::string &text, Font *font, int x) {
    Canvas *screen = GetCanvas();
    int w = screen->width - x, h = font->height;
    std::vector<unsigned char> pix((size_t)w * h, 0xFF);
    Canvas c{w, h, w, 8, 0, w - 1, 0, h - 1, pix.data()};
    SetCanvas(&c);
    SetFont(font, 0);
    DrawString(0, 0, text.c_str());
    int tw = StringWidth(text.c_str()) + 1;
    SetCanvas(screen);
    if (tw > w)
        tw = w;
    for (int y = 0; y + h <= screen->height; y++) {
        bool same = true;
        for (int r = 0; r < h && same; r++) {
            const unsigned char *row = screen->pixels + (size_t)(y + r) * screen->scanline + x;
            for (int k = 0; k < tw && same; k++)
                same = row[k] == pix[(size_t)r * w + k];
        }
        if (same)
            return y;
    }
    return -1;
}

bool ends_with_prompt(const std::string &line) {
    size_t n = line.size();
    return n >= 2 && line[n - 1] == ' ' && (line[n - 2] == '$' || line[n - 2] == '#');
}

// The desktop key that gives the reader the arrow key of vk once the loop
// has turned it for the screen's orientation.
int turned(int vk) {
    const struct {
        int vk, code;
    } arrows[] = {{VK_UP, KC_UP}, {VK_DOWN, KC_DOWN}, {VK_LEFT, KC_LEFT}, {VK_RIGHT, KC_RIGHT}};
    int want = 0;
    for (const auto &a : arrows)
        if (a.vk == vk)
            want = a.code;
    if (!want)
        return vk;
    for (const auto &a : arrows)
        if (transform_key(a.code) == want)
            return a.vk;
    return vk;
}

void post_keys(const std::vector<int> &keys) {
    int64_t t = offscreen_now_ms() + 20;
    for (int key : keys) {
        int vk = turned(key);
        offscreen_key_at(t, vk, 1);
        offscreen_key_at(t + 40, vk, 0);
        t += 100;
    }
}

void check(void) {
    if (term && typing.stage == 0 && ends_with_prompt(term->line)) {
        // The shell's prompt is there: Enter opens the keyboard.
        post_keys({VK_ENTER});
        typing.stage = 1;
    } else if (typing.stage == 1 && ks.kbd_open) {
        typing.keyboard_seen = true;
        post_keys(keys_for("echo hello"));
        typing.stage = 2;
    } else if (typing.stage == 2 && term) {
        for (size_t i = 0; i < term->lines.size(); i++)
            if (std::string(term->lines.c_str(i)) == "hello") {
                // The output reaches the screen with the page that follows it,
                // at most one "CheckInterval" after the command's own page.
                if (find_row("hello", term->text_font, term->area_x) < 0)
                    break;
                for (size_t k = 0; k < term->lines.size(); k++)
                    typing.lines.push_back(term->lines.c_str(k));
                if (i > 0)
                    typing.y_echo = find_row(term->lines.c_str(i - 1), term->text_font,
                                             term->area_x);
                typing.y_hello = find_row("hello", term->text_font, term->area_x);
                typing.font_height = term->text_font->height;

                typing.stage = 3;
                CloseApp();
                return;
            }
    }
    SetHardTimer("typing_check", check, 20);
}

int program(int type, int par1, int par2) {
    if (type == EVT_INIT)
        SetHardTimer("typing_check", check, 20);
    return main_handler(type, par1, par2);
}

class TypingTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        typing = Typing{};
        // A keyboard file without touch layouts: the key-navigated form.
        std::ifstream in(lxtest::fixture("keyboard/two.kbd"), std::ios::binary);
        std::stringstream kbd_file;
        kbd_file << in.rdbuf();
        root().write("/ebrmain/language/keyboard/keys.kbd", kbd_file.str());
        root().write("/mnt/ext1/system/config/global.cfg", "keyboard=keys\n");
        // The terminal's own shell: the command must come back only as the
        // terminal's echo, never a second time from bash's line editor.
        folder_ = std::make_unique<WorkFolder>();
        folder_->write("vantrel.ini", "Shell: /bin/bash\n");
    }
    void TearDown() override {
        folder_.reset();
        RuntimeTest::TearDown();
    }
    std::unique_ptr<WorkFolder> folder_;
};

TEST_F(TypingTest, EchoTypedWithReaderKeysReachesTheShellAndTheScreen) {
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "no /bin/bash";
    ASSERT_TRUE(lxtest::OpenLoopScreen());
    offscreen_close_at(offscreen_now_ms() + 600000);
    LorvexMain(program);
    ASSERT_TRUE(typing.keyboard_seen) << "Enter did not open the keyboard";
    ASSERT_EQ(typing.stage, 3) << "no \"hello\" line arrived";

    // The buffer: the command echoed after the prompt, the output below it.
    size_t at = 0;
    while (at < typing.lines.size() && typing.lines[at] != "hello")
        at++;
    ASSERT_GT(at, 0u);
    const std::string &echo = typing.lines[at - 1];
    ASSERT_GE(echo.size(), 10u);
    EXPECT_EQ(echo.substr(echo.size() - 10), "echo hello") << echo;
    EXPECT_GT(echo.size(), 10u) << "the prompt is missing before the command";
    EXPECT_EQ(std::count(typing.lines.begin(), typing.lines.end(), std::string("echo hello")), 0)
        << "the shell echoed the command a second time";

    // The screen: both lines in the terminal's font, the output one row below.
    EXPECT_GE(typing.y_echo, 0) << "the echoed command is not on the screen";
    EXPECT_GT(typing.y_hello, typing.y_echo) << "hello is not below the command";
    EXPECT_LT(typing.y_hello - typing.y_echo, 2 * typing.font_height);
}

} // namespace
} // namespace termtest
