// theme.cpp: theme files, their settings and their resources.
#include "lx_internal.h"

extern "C" {

void OpenTheme(const char *) { init_parameters(); }
char **EnumThemes(void) {
    static char *none[1] = {nullptr};
    return none;
}
int GetThemeInt(const char *, int deflt) { return deflt; }
const char *GetThemeString(const char *, const char *deflt) { return deflt; }
void GetThemeRect(const char *, Rect *r, int x, int y, int w, int h, int flags) {
    r->x = (short)x;
    r->y = (short)y;
    r->w = (short)w;
    r->h = (short)h;
    r->flags = (unsigned)flags;
}
Font *GetThemeFont(const char *, const char *) { return nullptr; }
Bitmap *GetResource(const char *, const void *deflt) { return (Bitmap *)deflt; }

} // extern "C"
