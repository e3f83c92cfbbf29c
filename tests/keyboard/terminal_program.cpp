// terminal_program.cpp: the terminal's own sources (all but its main), built
// into this test program so that the whole-program typing test runs the real
// terminal in-process on the offscreen window system.
#include "../../terminal/term_buffer.cpp"
#include "../../terminal/term_config.cpp"
#include "../../terminal/term_font.cpp"
#include "../../terminal/term_lines.cpp"
#include "../../terminal/term_screen.cpp"
#include "../../terminal/term_shell.cpp"
#include "../../terminal/vantrel.cpp"
