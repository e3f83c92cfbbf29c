// dialog.cpp: message dialogs in their first form; the dialog window itself
// is still to come, until then a message is one line on standard error.
#include "lx_internal.h"

#include <stdio.h>

extern "C" {

void Message(int icon, const char *title, const char *text, int timeout) {
    (void)icon;
    (void)timeout;
    const char *t = title ? GetLangText(title) : "";
    const char *m = text ? GetLangText(text) : "";
    fprintf(stderr, "%s: %s\n", t ? t : "", m ? m : "");
}

// Without a dialog window there is nobody to answer: no button is reported.
void Dialog(int icon, const char *title, const char *text, const char *button1,
            const char *button2, DialogHandler hproc) {
    (void)icon;
    (void)title;
    (void)text;
    (void)button1;
    (void)button2;
    (void)hproc;
}

void CloseDialog(void) {}

} // extern "C"
