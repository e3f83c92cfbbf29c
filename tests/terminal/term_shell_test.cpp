// term_shell_test.cpp: reads of a shell that has written more than one read
// takes: each read is bounded and nothing is lost; and the rows of an
// unfinished line that keeps growing.
#include "term_fixture.h"

#include <stdio.h>
#include <unistd.h>

#include <vector>

using termtest::TermTest;

namespace {

class TermShellTest : public TermTest {};

TEST_F(TermShellTest, PollsAreBoundedAndLoseNothing) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // 12 bytes a line: reads of 1024 bytes never fall on line ends.
    std::string written;
    for (int i = 0; i < 5000; i++) {
        char buf[16];
        snprintf(buf, sizeof buf, "line %06d\n", i);
        written += buf;
    }
    ASSERT_EQ(write(p[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
    term = new Term(Term::detached);
    term->from_shell = p[0];
    term->poll_max_bytes = 4096;

    // Each read stops at the limit with the rest left in the pipe for the
    // loop's next pass.
    int reads = 0;
    do {
        term->shell_readable();
        reads++;
        size_t consumed = term->lines.size() * 12 + term->line.size();
        if (term->output_pending()) {
            EXPECT_EQ(consumed, 4096u * static_cast<size_t>(reads));
        }
    } while (term->output_pending() && reads < 100);
    EXPECT_EQ(reads, static_cast<int>((written.size() + 4095) / 4096));
    ASSERT_EQ(term->lines.size(), 5000u);
    for (size_t i = 0; i < 5000; i++)
        ASSERT_EQ(std::string(term->lines.c_str(i), term->lines.length(i)),
                  written.substr(i * 12, 11))
            << i;
    EXPECT_EQ(term->line, "");
    close(p[1]);
}

TEST_F(TermShellTest, GrowingUnfinishedLineIsDrawnAsIfWrappedAfresh) {
    // A long line without a line feed arrives in pieces, the first ending
    // inside a three-byte character.
    std::string whole;
    for (int i = 0; whole.size() < 30000; i++)
        whole += (i % 5 ? "word " : "\xe2\x82\xac ") + std::to_string(i);
    size_t cut = whole.find("\xe2\x82\xac", 20000) + 1;
    Term grown(Term::detached);
    grown.redrawAll();
    grown.output(whole.data(), cut);
    grown.redraw();
    grown.output(whole.data() + cut, whole.size() - cut);
    grown.redraw();
    Canvas *c = hw_getframebuffer();
    std::vector<unsigned char> shown(c->pixels, c->pixels + c->scanline * c->height);

    Term fresh(Term::detached);
    fresh.output(whole.data(), whole.size());
    fresh.redrawAll();
    std::vector<unsigned char> expected(c->pixels, c->pixels + c->scanline * c->height);
    EXPECT_EQ(shown, expected);
}

} // namespace
