// term_golden_test.cpp: the terminal's first page, pixel for pixel, against
// its golden picture in tests/golden/.
#include "term_fixture.h"

#include <sys/stat.h>

#include "screen_assert.h"

using termtest::TermTest;

namespace {

TEST_F(TermTest, FirstPageMatchesItsGoldenPicture) {
    // A shell that always says the same, so that the page does not follow
    // the host's bash (its version, its job-control warnings).
    folder().write("greeter", "#!/bin/sh\n"
                              "printf 'Lorvex reader terminal\\n\\ttab stop\\nvt$ '\n"
                              "exec cat >/dev/null\n");
    ASSERT_EQ(chmod((folder().path() + "/greeter").c_str(), 0755), 0);
    folder().write("vantrel.ini", "Shell: ./greeter\n");
    term = new Term();
    ASSERT_TRUE(term->ok);
    ASSERT_TRUE(
        poll_until(*term, [] { return buffer_text(*term).find("vt$ ") != std::string::npos; }));
    term->redraw(); // as the poll timer does after output
    EXPECT_TRUE(lxtest::MatchesGolden("terminal-first-page", 0, 0, ScreenWidth(), ScreenHeight()));
}

} // namespace
