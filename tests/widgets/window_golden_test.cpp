// window_golden_test.cpp: a theme's window frame, pixel for pixel, against
// its golden picture in tests/golden/.
#include <stdlib.h>

#include <string>

#include "lx_test.h"
#include "screen_assert.h"
#include "theme_fixture.h"

namespace {

class WindowGoldenTest : public lxtest::ScreenTest {};

TEST_F(WindowGoldenTest, ThemedFrameMatchesItsGoldenPicture) {
    // A theme with its own title font and colours.
    const std::string settings = "header.font=#defaultb,20,0xffffff\n"
                                 "window.color=0xaaaaaa\n"
                                 "header.color=0x000000\n";
    root().write("/ebrmain/themes/frame.qvt", lxtest::make_theme(settings));
    OpenTheme("frame");
    ClearScreen();
    lx_windowframe(20, 30, 360, 200, 0, 0xFFFFFF, "Settings", 1);
    lx_windowframe(20, 260, 360, 120, 0x555555, 0xFFFFFF, nullptr, 2);
    EXPECT_TRUE(lxtest::MatchesGolden("window-frame", 0, 0, 400, 400));
}

} // namespace
