// term_grid_test.cpp: the screen grid alone, without a shell or a screen:
// what libvterm makes of real programs' sequences, the lines that leave the
// top, the changes the panel is told of, greys, and hostile input bounded.
#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <string>
#include <vector>

#include "term_grid.h"

namespace {

struct Fed {
    ScreenGrid grid;
    std::vector<std::string> pushed;
    std::string replies;
    Fed(int rows, int cols) : grid(rows, cols) {
        grid.on_line = [this](const std::string &l) { pushed.push_back(l); };
        grid.on_reply = [this](const char *b, size_t n) { replies.append(b, n); };
    }
    void feed(const std::string &s) { grid.feed(s.data(), s.size()); }
};

TEST(ScreenGrid, TextCursorAndLinesLeavingTheTop) {
    Fed f(3, 10);
    f.feed("one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(f.grid.row_text(0), "two");
    EXPECT_EQ(f.grid.row_text(2), "four");
    ASSERT_EQ(f.pushed, std::vector<std::string>{"one"});
    EXPECT_EQ(f.grid.cursor_row(), 2);
    EXPECT_EQ(f.grid.cursor_col(), 4);
    // A scroll region below the top: lines scrolled inside it stay on the
    // screen, and the rows outside it do not move.
    f.feed("\x1b[2;3r\x1b[3;1Hx\r\ny\r\nz");
    EXPECT_EQ(f.pushed.size(), 1u);
    EXPECT_EQ(f.grid.row_text(0), "two");
    EXPECT_EQ(f.grid.row_text(1), "y");
    EXPECT_EQ(f.grid.row_text(2), "z");
}

TEST(ScreenGrid, AlternateScreenKeepsTheMainScreenAndSendsNothingToTheStore) {
    Fed f(3, 10);
    f.feed("main\r\n");
    int top, bottom;
    f.grid.take_damage(top, bottom);
    EXPECT_FALSE(f.grid.take_big_change());
    f.feed("\x1b[?1049h\x1b[Halt\r\n1\r\n2\r\n3\r\n4");
    EXPECT_TRUE(f.grid.altscreen());
    EXPECT_TRUE(f.grid.take_big_change());
    EXPECT_TRUE(f.pushed.empty());
    f.feed("\x1b[?1049l");
    EXPECT_FALSE(f.grid.altscreen());
    EXPECT_TRUE(f.grid.take_big_change());
    EXPECT_EQ(f.grid.row_text(0), "main");
}

TEST(ScreenGrid, OnlyTheChangedRowsAreDamaged) {
    Fed f(10, 20);
    int top, bottom;
    f.feed("a\r\nb\r\nc");
    ASSERT_TRUE(f.grid.take_damage(top, bottom));
    EXPECT_FALSE(f.grid.take_damage(top, bottom));
    f.feed("\x1b[6;1Hsix");
    ASSERT_TRUE(f.grid.take_damage(top, bottom));
    // The cursor left row 2 for row 5: both are drawn again, nothing below.
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 6);
    // A clock rewriting its own row damages that row alone.
    f.grid.take_damage(top, bottom);
    f.feed("\r12:00:01");
    ASSERT_TRUE(f.grid.take_damage(top, bottom));
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 6);
}

TEST(ScreenGrid, ClearScreenIsABigChangeAcrossChunks) {
    struct Case {
        std::vector<std::string> chunks;
        bool big;
    } cases[] = {
        {{"\x1b[H\x1b[2J"}, true},        // clear
        {{"\x1b[H\x1b[2J\x1b[3J"}, true}, // clear with the scrollback
        {{"\x1b", "[", "2", "J"}, true},  // split over reads
        {{"\x1b"
          "c"},
         true},              // full reset
        {{"\x1b[J"}, false}, // erase below the cursor: rows only
        {{"\x1b[12J"}, false},
        {{"text 2J"}, false},
    };
    for (const Case &c : cases) {
        Fed f(5, 20);
        f.grid.take_big_change();
        for (const std::string &s : c.chunks)
            f.feed(s);
        EXPECT_EQ(f.grid.take_big_change(), c.big) << c.chunks[0];
    }
}

TEST(ScreenGrid, ColoursBecomeReadableGreysAndReverseVideoInverts) {
    Fed f(2, 40);
    // Default, blue directory, bright yellow, white on red, reverse, 256
    // colour and true colour backgrounds, reverse of a coloured text.
    f.feed("a\x1b[1;34mb\x1b[0m\x1b[93mc\x1b[0m\x1b[37;41md\x1b[0m\x1b[7me\x1b[0m"
           "\x1b[48;5;252mf\x1b[0m\x1b[48;2;20;20;20mg\x1b[0m\x1b[32;7mh\x1b[0m");
    struct Case {
        int col;
        int fg, bg;
        bool bold;
    } cases[] = {
        {0, 0x000000, 0xffffff, false}, {1, 0x000000, 0xffffff, true},
        {2, 0x555555, 0xffffff, false}, {3, 0xffffff, 0x555555, false},
        {4, 0xffffff, 0x000000, false}, {5, 0x000000, 0xffffff, false},
        {6, 0xffffff, 0x000000, false}, {7, 0x000000, 0xaaaaaa, false},
    };
    for (const Case &c : cases) {
        GridCell cell;
        f.grid.cell(0, c.col, cell);
        EXPECT_EQ(cell.fg, c.fg) << "column " << c.col;
        EXPECT_EQ(cell.bg, c.bg) << "column " << c.col;
        EXPECT_EQ(cell.bold, c.bold) << "column " << c.col;
    }
    // Whatever the colours, text on a light ground is never lighter than
    // dark grey, and on a dark ground always white.
    for (int fg = 0; fg < 256; fg += 3)
        for (int bg = 0; bg < 256; bg += 5) {
            Fed g(1, 4);
            g.feed("\x1b[38;5;" + std::to_string(fg) + ";48;5;" + std::to_string(bg) + "mX");
            GridCell cell;
            g.grid.cell(0, 0, cell);
            if (cell.bg >= 0x800000)
                EXPECT_LE(cell.fg, 0x555555) << fg << " on " << bg;
            else
                EXPECT_EQ(cell.fg, 0xffffff) << fg << " on " << bg;
        }
}

TEST(ScreenGrid, WideAndCombiningCharacters) {
    Fed f(2, 10);
    f.feed("\xe4\xb8\xad\xe6\x96\x87|e\xcc\x81|\xe2\x9c\x93");
    GridCell c;
    f.grid.cell(0, 0, c);
    EXPECT_STREQ(c.text, "\xe4\xb8\xad");
    EXPECT_EQ(c.width, 2);
    f.grid.cell(0, 1, c);
    EXPECT_EQ(c.width, 0); // its right half
    f.grid.cell(0, 5, c);
    EXPECT_STREQ(c.text, "e\xcc\x81"); // the mark composes onto its base
    EXPECT_EQ(f.grid.row_text(0), "\xe4\xb8\xad\xe6\x96\x87|e\xcc\x81|\xe2\x9c\x93");
    EXPECT_EQ(f.grid.cursor_col(), 8);
    // On a grid of a column or two libvterm would crash on them (found by
    // the fuzzer): the grid keeps a least size.
    Fed one(1, 1);
    EXPECT_EQ(one.grid.rows(), ScreenGrid::MIN_ROWS);
    EXPECT_EQ(one.grid.cols(), ScreenGrid::MIN_COLS);
    one.feed("\x1b[9;9H\xe4\xb8\xad e\xcc\x81\xe4\xb8\xad\r\n\xe4\xb8\xad");
    one.grid.resize(6, 2);
    one.feed("\x1b[X\xe4\xb8\xad\x1b[2J");
    EXPECT_EQ(one.grid.cols(), ScreenGrid::MIN_COLS);
    EXPECT_LT(one.grid.cursor_col(), ScreenGrid::MIN_COLS);
}

TEST(ScreenGrid, KeysFollowTheProgramsModes) {
    Fed f(2, 10);
    f.grid.key(ScreenGrid::K_UP);
    f.grid.key(ScreenGrid::K_ENTER);
    f.grid.key(ScreenGrid::K_BACKSPACE);
    f.grid.unichar('c', true);
    f.grid.unichar(0xe9);
    EXPECT_EQ(f.replies, "\x1b[A\r\x7f\x03\xc3\xa9");
    // Application cursor keys (less, vi) and bracketed paste (bash).
    f.replies.clear();
    f.feed("\x1b[?1h\x1b[?2004h");
    f.grid.key(ScreenGrid::K_UP);
    f.grid.key(ScreenGrid::K_HOME);
    f.grid.paste("ls");
    EXPECT_EQ(f.replies, "\x1bOA\x1bOH\x1b[200~ls\x1b[201~");
    // A query is answered (the cursor position report).
    f.replies.clear();
    f.feed("\x1b[2;3H\x1b[6n");
    EXPECT_EQ(f.replies, "\x1b[2;3R");
}

size_t heap_in_use() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(ScreenGrid, HostileInputIsBoundedInTimeAndMemory) {
    const std::string mb(1 << 20, 'x');
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"1 MB OSC title", "\x1b]0;" + mb + "\x07"},
        {"endless OSC", "\x1b]2;" + mb + mb},
        {"1 MB DCS", "\x1bP" + mb + "\x1b\\"},
        {"cursor to row 1000000", "\x1b[1000000;1000000Hend"},
        {"huge parameter", "\x1b[" + std::string(100000, '9') + "A"},
        {"many parameters", "\x1b[" + std::string(200000, ';') + "m"},
        {"endless CSI", "\x1b[" + std::string(1 << 20, '1')},
        {"repeat a million times", "a\x1b[1000000b"},
        // libvterm loops for ever on these two (found by the fuzzer).
        {"repeat before any character", "\x1b[1010b"},
        {"repeat a combining mark", "x\r\n\xcc\x81\x1b[99b"},
        {"repeat after a control inside the escape", "\x1b\x00[b"},
        {"repeat after a string", "x\x1b]0;t\x07\x1b[99b"},
        // libvterm reads a CSI sequence where an escape with intermediates
        // seems to end at '[' (found by the fuzzer).
        {"repeat after an escape with intermediates", std::string("\x1b \0\0[1;;0;1010b", 15)},
        {"found by the fuzzer",
         std::string("\x1b \0\0\0\0\0\0\0[1;;0;1010b00000e\0\0\0\0\0\0'\0x\x1b]\xfe"
                     "1\xcc\x1b[;;0;1010b000\x81",
                     55)},
        {"repeat a mark printed inside SOS", "x\x1bX\xcc\x81\x1b[99b"},
        {"many parameters after intermediates", "\x1b (" + std::string(200000, ';') + "m"},
        {"many parameters after DEL", "\x1b\x7f[" + std::string(200000, ':') + "b"},
        {"many parameters after UTF-8", "\x1b \xc3\xa9[" + std::string(200000, ';') + "m"},
        {"insert a million lines", "\x1b[1000000L\x1b[1000000M\x1b[1000000@"},
        {"invalid UTF-8", std::string(1 << 20, '\xff')},
    };
    for (const Case &c : cases) {
        Fed f(24, 80);
        // The lines leaving the screen go to the bounded store, not here.
        size_t lines_out = 0;
        f.grid.on_line = [&lines_out](const std::string &) { lines_out++; };
        size_t before = heap_in_use();
        auto start = std::chrono::steady_clock::now();
        // In the reads' own sizes, as the pty gives them.
        for (size_t i = 0; i < c.bytes.size(); i += 4096)
            f.grid.feed(c.bytes.data() + i, std::min<size_t>(4096, c.bytes.size() - i));
        f.feed("\x1b\\\x07\x1b[m\r\nok");
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              start)
                        .count();
        EXPECT_LT(ms, 2000) << c.name;
        EXPECT_LT(heap_in_use(), before + (1 << 20)) << c.name;
        EXPECT_EQ(f.grid.row_text(f.grid.cursor_row()), "ok") << c.name;
        EXPECT_LE(f.grid.cursor_row(), 23) << c.name;
    }
    // A repeat after a character still repeats it (ncurses draws lines so),
    // at most a row's width of times; after anything else it does nothing.
    struct Rep {
        std::vector<std::string> chunks;
        const char *row0;
    } reps[] = {
        {{"ab\x1b[3b|\xe2\x94\x80\x1b[2b"}, "abbbb|\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"},
        {{"a\x1b[b\x1b[0b\x1b[2b"}, "aaaaa"},
        {{"x\x1b[", "2", "b", "\x1b[1b"}, "xxxx"},
        {{"\xe2\x94", "\x80\x1b[2b"}, "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"},
        {{"ab\x1b[1000000b"}, "abbbbbbbbbbbbbbbbbbb"},
        {{"a\r\x1b[3b"}, "a"},
        {{"a\x1b[1m\x1b[3b"}, "a"},
        {{"a\x1b[?3b\x1b[3;3b"}, "a"},
        {{"e\xcc\x81\x1b[3b"}, "e\xcc\x81"},
    };
    for (const Rep &r : reps) {
        Fed rep(2, 20);
        for (const std::string &chunk : r.chunks)
            rep.feed(chunk);
        EXPECT_EQ(rep.grid.row_text(0), r.row0) << r.chunks[0];
    }
    // A control inside a string, with the string's end (ESC and a
    // backslash) split by it or across reads, makes libvterm copy from past
    // the end of its input (found by the fuzzer; seen under
    // AddressSanitizer): each read is given in a buffer of its own size.
    const std::vector<std::vector<std::string>> strings = {
        {"\x1bPq\x1b\x01\\"},
        {"\x1b]0;t\x1b\x07\\"},
        {"\x1bPq\x1b\x7f" + std::string(1, '\0') + "\\"},
        {"\x1b]0;t\x1b\x01", "\\"},
        {"\x1bPq\x1b", "\x1b\x18\x1b]0;t\x1b\r\x1b\\"},
        {"\x1b]*" + std::string(1, '\0') + "\x1b", "\\"},
        {"\x1bPq\x01\x1b", "\\"},
    };
    for (const std::vector<std::string> &reads : strings) {
        Fed f(4, 16);
        for (const std::string &read : reads) {
            std::vector<char> exact(read.begin(), read.end());
            f.grid.feed(exact.data(), exact.size());
        }
        f.feed("ok");
        EXPECT_EQ(f.grid.row_text(0), "ok") << reads[0];
    }
    // A storm of resizes keeps the grid within its size and the text intact.
    Fed f(24, 80);
    f.feed("keep me");
    size_t before = heap_in_use();
    for (int i = 0; i < 2000; i++)
        f.grid.resize(1 + i % 97, 1 + (i * 7) % 301);
    f.grid.resize(24, 80);
    EXPECT_LT(heap_in_use(), before + (1 << 20));
    EXPECT_EQ(f.grid.rows(), 24);
    // Rows taken away below the cursor, with text under it and the cursor
    // not on the new last row (libvterm would read a freed row; found by
    // the fuzzer).
    Fed shrink(26, 16);
    shrink.feed("\x1b[3Hd\x1b[2H");
    shrink.grid.resize(1, 26);
    shrink.feed("\x1b#3x\x1b#5\x1b[Kok");
    EXPECT_EQ(shrink.grid.cursor_row(), 0);
    // A cursor saved before the grid shrank is restored inside it (libvterm
    // would put it off the grid, where a double-height line then writes
    // past its table of lines; found by the fuzzer).
    const std::string save = "\x1b\x37", restore = "\x1b\x38"; // DECSC, DECRC
    Fed saved(40, 80);
    saved.feed("\x1b[31;6H" + save);
    saved.grid.resize(20, 80);
    saved.feed(restore + "\x1b#3ok");
    EXPECT_EQ(saved.grid.row_text(19), "     ok");
    saved.feed("\x1b[11;71H" + save);
    saved.grid.resize(20, 40);
    saved.feed(restore + "\x1b[4hx");
    EXPECT_EQ(saved.grid.row_text(10), std::string(39, ' ') + "x");
    // Margins set before a resize to fewer rows or columns do not outlive
    // it (libvterm would move a negative size; found by the fuzzer).
    for (const char *margins : {"\x1b[10;24r", "\x1b[?69h\x1b[30;70s"}) {
        Fed m(24, 80);
        m.feed(std::string(margins) + "\x1b[12;40Hx");
        m.grid.resize(1, 20);
        m.feed("\x1b[M\x1b[L\x1b[P\x1b[@\x1b[S\x1b[T\rok");
        EXPECT_EQ(m.grid.row_text(0), "ok") << margins;
    }
}

TEST(ScreenGrid, TextReachesLibvtermAsWholeCharactersWithoutC1Controls) {
    // A C1 control (U+0080 to U+009F) written as UTF-8 is printed by
    // libvterm as a character of width -1: the cursor goes one column left,
    // off the grid at column 0, and in insert mode the next character then
    // moves a row from column -1 (a crash; found by the fuzzer). Its decoder
    // joins bytes across controls, sequences, reads and some invalid bytes,
    // so the grid gives it whole valid characters only: C1 controls are
    // dropped, invalid bytes become U+FFFD, the rest stays as it was.
    const std::string bad = "\xef\xbf\xbd"; // U+FFFD
    struct Case {
        std::vector<std::string> chunks;
        std::string row0, row1;
        int col;
    } cases[] = {
        // The fuzzer's input: insert mode, a row filled to its end so that
        // the control lands at column 0 of the next, then more text.
        {{"\x1b[4h\x1b[I" + std::string(8, 'I'), "\xc2\x80,"}, "        IIIIIIII", ",", 1},
        {{"\x1b[4hx\xc2\x80\xc2\x9f\xc2\x85y"}, "xy", "", 2},
        // Its two bytes apart: across reads, controls, sequences, strings.
        {{"ab\xc2", "\x80"
                    "cd"},
         "abcd",
         "",
         4},
        {{"ab\xc2\r\n\x9b", "cd"}, "ab", "cd", 2},
        {{"a\xc2\x1b[1m\x9f", "\x1b]0;t\x07\xc2", "\x1b[4h",
          "\x80"
          "b"},
         "ab",
         "",
         2},
        // and across invalid bytes libvterm skips over (found by the fuzzer)
        {{"\x1b[4hx\xc2\xff\xff\x80y"}, "x" + bad + bad + bad + bad + "y", "", 6},
        // Printable characters are kept, also when split; DEL inside one is
        // skipped, as libvterm's parser does.
        {{"\xc2\xa9\xc2", "\x1b[m\xb5!"}, "\xc2\xa9\xc2\xb5!", "", 3},
        {{"\xc3\x7f\xa9\xe4\xb8", "\xad"}, "\xc3\xa9\xe4\xb8\xad", "", 3},
        // What begins no whole character is shown as U+FFFD, as libvterm
        // shows it.
        {{"a\xc2", "z"}, "a" + bad + "z", "", 3},
        {{"\x1b[4h\xc2\xc2\x80q"}, bad + "q", "", 2},
        {{"\xe0\x80\x80\xf4\x8f"}, bad + bad + bad, "", 3},
        {{"a\xc2\x1b"
          "c",
          "z"},
         "z",
         "",
         1}, // a full reset empties the decoder
    };
    for (const Case &c : cases) {
        Fed f(4, 16);
        for (const std::string &chunk : c.chunks)
            f.feed(chunk);
        f.feed("\x1b[4h"); // a character left waiting must not appear now
        EXPECT_EQ(f.grid.row_text(0), c.row0) << c.chunks[0];
        EXPECT_EQ(f.grid.row_text(1), c.row1) << c.chunks[0];
        EXPECT_EQ(f.grid.cursor_col(), c.col) << c.chunks[0];
    }
    // Every one of them, in insert mode at the start of a row.
    for (int code = 0x80; code < 0xa0; code++) {
        Fed f(4, 16);
        std::string c1 = {'\xc2', static_cast<char>(code)};
        f.feed("\x1b[4h" + c1 + c1 + "ok" + c1);
        EXPECT_EQ(f.grid.row_text(0), "ok") << code;
        EXPECT_EQ(f.grid.cursor_col(), 2) << code;
    }
}

TEST(ScreenGrid, AFloodOfPlainLinesGivesWhatLibvtermAloneGives) {
    // The same output through the flood's path and through libvterm alone:
    // the same lines leave the screen, the same screen stays. Lines of every
    // length around the width (empty, exact multiples, longer), read in
    // chunks of any size, between sequences that leave the plain state and
    // return to it.
    unsigned seed = 12345;
    auto rnd = [&seed](unsigned n) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % n;
    };
    std::string out = "start\r\n";
    for (int i = 0; i < 3000; i++) {
        if (i % 500 == 250)
            out += "\x1b[2;5r\x1b[5;1Hin region\r\n\x1b[r\x1b[24;1H\x1b[1;31mred\x1b[0m\r\n";
        if (i % 700 == 600)
            out += "tab\there\r\n\xe4\xb8\xad\r\n";
        size_t len = rnd(5) == 0 ? 80 * (1 + rnd(3)) : rnd(200);
        std::string line;
        for (size_t k = 0; k < len; k++)
            line.push_back(static_cast<char>(rnd(4) == 0 ? ' ' : 'a' + (i + k) % 26));
        out += line + "\r\n";
    }
    Fed fast(24, 80), plain(24, 80);
    plain.grid.set_fast_path(false);
    for (size_t i = 0; i < out.size();) {
        size_t n = 1 + rnd(20000);
        n = std::min(n, out.size() - i);
        fast.grid.feed(out.data() + i, n);
        plain.grid.feed(out.data() + i, n);
        i += n;
        ASSERT_EQ(fast.pushed.size(), plain.pushed.size()) << "at " << i;
    }
    EXPECT_EQ(fast.pushed, plain.pushed);
    for (int r = 0; r < 24; r++)
        EXPECT_EQ(fast.grid.row_text(r), plain.grid.row_text(r)) << "row " << r;
    EXPECT_EQ(fast.grid.cursor_row(), plain.grid.cursor_row());
    EXPECT_EQ(fast.grid.cursor_col(), plain.grid.cursor_col());
    EXPECT_GT(fast.pushed.size(), 3000u);
    EXPECT_GT(fast.grid.fast_rows(), 1000u); // the path was taken
    EXPECT_EQ(plain.grid.fast_rows(), 0u);
}

} // namespace
