// main.cpp: the program entry: runs the terminal on the reader's runtime.
#include "lorvex.h"
#include "term.h"

int main() {
    LorvexMain(main_handler);
    return 0;
}
