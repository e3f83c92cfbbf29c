// theme_tool_test.cpp: the theme packer program, from folder to theme and back.
#include "lx_test.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the packer program as a child process on files in a scratch folder, then lets the theme
// runtime open what it wrote. The fixture's run() returns the exit status and the combined output,
// while slurp and spill move whole files. One test follows a theme through packing, listing,
// extracting and packing again, and the other checks the exit status for input that must be
// refused.
std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is closed at the end of the statement, so the content is on disk before the
// tool starts. The parent folder must exist.
void spill(const fs::path &p, const std::string &content) {
    std::ofstream(p, std::ios::binary) << content;
}

// A 4-bit BMP of 4 x 2 pixels: top row black, white, transparent, light grey;
// bottom row all dark grey.
std::string small_bmp() {
    // The 118 bytes are 14 of file header, 40 of info header and 16 palette entries of 4. A row of
    // 4 pixels takes 2 bytes but is padded to 4, as BMP requires.
    std::string f(118 + 2 * 4, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            f[at + i] = (char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, (uint32_t)f.size(), 4);
    put(10, 118, 4);
    put(14, 40, 4);
    put(18, 4, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 4, 2);
    const uint32_t palette[] = {0x000000, 0xFFFFFF, 0x808040, 0xAAAAAA, 0x555555};
    for (int i = 0; i < 5; i++)
        put(54 + i * 4, palette[i], 4);
    // Rows run bottom-up, two pixels a byte.
    f[118] = f[119] = 0x44;
    // The top row is stored second, at 118 + 4 = 122. Its half bytes 0, 1, 2, 3 are palette
    // indexes, 2 being the colour that stands for transparent.
    f[122] = 0x01;
    f[123] = 0x23;
    return f;
}

class ThemeToolTest : public lxtest::ScreenTest {
protected:
    // The base must go first, since it creates the device root. The work folder lies inside that
    // root and is removed with it.
    void SetUp() override {
        lxtest::ScreenTest::SetUp();
        tool_ = std::string(VANTREL_BINARY_DIR) + "/lorvex_theme";
        work_ = root().host() + "/work";
        fs::create_directories(work_ + "/in");
    }
    // The command goes through the shell, so paths must not contain blanks. Returns -1 when the
    // tool did not exit normally, for instance after a signal.
    int run(const std::string &args, std::string *out = nullptr) {
        std::string cmd = tool_ + " " + args + " 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        std::string text;
        char buf[512];
        size_t n;
        // Reads to the end before pclose, so the tool never blocks on a full pipe.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        int status = pclose(p);
        if (out)
            *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string tool_, work_;
};

TEST_F(ThemeToolTest, PacksListsAndExtracts) {
    if (!fs::exists(tool_))
        GTEST_SKIP() << "lorvex_theme is not built";
    const std::string settings = "window.color=0x222222\n^window.color=0x333333\nfont.x=#Mono,20\n";
    spill(work_ + "/settings.txt", settings);
    spill(work_ + "/in/icon.bmp", small_bmp());
    std::string ttf = slurp(std::string(VANTREL_DEVICE_ROOT) + "/ebrmain/fonts/LiberationMono.ttf");
    spill(work_ + "/in/Mono.ttf", ttf);
    spill(work_ + "/in/notes.bin", "raw bytes");
    spill(work_ + "/in/ignored.txt", "not a resource");
    std::string out;
    ASSERT_EQ(run("pack " + work_ + "/t.qvt " + work_ + "/settings.txt " + work_ + "/in", &out), 0)
        << out;

    // The runtime reads what the packer wrote.
    fs::copy_file(work_ + "/t.qvt", root().path("/ebrmain/themes/t.qvt"));
    OpenTheme("t");
    EXPECT_EQ(window_color, 0x222222);
    Bitmap *b = GetResource("ICON", nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(b->height, 2);
    EXPECT_NE(b->depth & 0x8000, 0);
    const unsigned char *mask = b->data + b->height * b->scanline;
    // Only the top four bits belong to the row of 4 pixels; 0xD0 is 1101.
    EXPECT_EQ(mask[0] & 0xF0, 0xD0); // the third pixel of the top row is left out
    EXPECT_EQ(b->data[0] >> 6, 0);   // black
    free(b);
    Font *f = GetThemeFont("font.x", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, 20);
    CloseFont(f);

    ASSERT_EQ(run("list " + work_ + "/t.qvt", &out), 0) << out;
    for (const char *word : {"icon", "image 4x2, 2 bits, masked", "Mono", "font", "notes", "data"})
        EXPECT_NE(out.find(word), std::string::npos) << word << " in\n" << out;
    EXPECT_EQ(out.find("ignored"), std::string::npos);

    ASSERT_EQ(run("extract " + work_ + "/t.qvt " + work_ + "/out", &out), 0) << out;
    EXPECT_EQ(slurp(work_ + "/out/settings.txt"), settings);
    EXPECT_EQ(slurp(work_ + "/out/Mono.ttf"), ttf);
    EXPECT_EQ(slurp(work_ + "/out/notes.bin"), "raw bytes");
    // An extracted picture packs into the same image again.
    ASSERT_EQ(
        run("pack " + work_ + "/again.qvt " + work_ + "/out/settings.txt " + work_ + "/out", &out),
        0)
        << out;
    fs::copy_file(work_ + "/again.qvt", root().path("/ebrmain/themes/again.qvt"));
    OpenTheme("t");
    Bitmap *first = GetResource("icon", nullptr);
    OpenTheme("again");
    Bitmap *second = GetResource("icon", nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The 8 header bytes, the pixel rows and then the mask rows, which makes this the whole
    // bitmap.
    size_t size = 8 + first->height * first->scanline + first->height * ((first->width + 7) / 8);
    EXPECT_EQ(memcmp(first, second, size), 0);
    free(first);
    free(second);
}

TEST_F(ThemeToolTest, RefusesWhatItCannotUse) {
    if (!fs::exists(tool_))
        GTEST_SKIP() << "lorvex_theme is not built";
    spill(work_ + "/settings.txt", "a=1\n");
    spill(work_ + "/in/bad.bmp", "BM not really");
    spill(work_ + "/junk.qvt", "SolvarinthThemX");
    // Status 2 answers a call without a command, and 1 a command that failed on its files.
    struct {
        std::string args;
        int status;
    } cases[] = {
        {"", 2},
        {"pack " + work_ + "/t.qvt " + work_ + "/missing.txt", 1},
        {"pack " + work_ + "/t.qvt " + work_ + "/settings.txt " + work_ + "/in", 1},
        {"list " + work_ + "/junk.qvt", 1},
        {"list " + work_ + "/missing.qvt", 1},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(run(c.args, &out), c.status) << c.args << "\n" << out;
    }
    EXPECT_FALSE(fs::exists(work_ + "/t.qvt")); // a failed pack writes nothing
}

} // namespace
