// test_script.h: a program run headless under a script of reader input and
// device events on the test clock (the headless runner, lorvex_run, starts
// programs so): screenshots and the update record go into a folder.
#ifndef LORVEX_TEST_SCRIPT_H
#define LORVEX_TEST_SCRIPT_H

// Linked with the hw_ prefix (see winsys.h).
#define test_script_start            hw_test_script_start
#define test_script_finish           hw_test_script_finish
#define test_script_reset            hw_test_script_reset
#define test_script_from_environment hw_test_script_from_environment

#ifdef __cplusplus
extern "C" {
#endif

// Reads the script at path and queues its input on the offscreen clock
// from now on; screenshots go to the folder output (null: the current
// folder). 0, with one line on standard error naming the file, the line and
// the fault, when the script cannot be read or is wrong.
int test_script_start(const char *path, const char *output);
// Writes the screenshots still due (the picture the panel kept) and the
// record of updates (output/updates.txt); 0 when one could not be written.
int test_script_finish(void);
// Drops the script without writing anything.
void test_script_reset(void);
// When LORVEX_TEST_SCRIPT names a script: starts it with the folder
// LORVEX_TEST_OUTPUT, has its end written when the program ends, and gives
// 1 (the emulator then runs on the offscreen window system); a wrong script
// ends the program with status 2. 0 when the variable is not set.
int test_script_from_environment(void);

#ifdef __cplusplus
}
#endif

#endif
