// text_fallback.cpp: the chain of fallback faces: a character that the
// current face lacks is measured and drawn from the first face of the chain
// that has it (a monospace face first for monospace fonts, then faces for
// other scripts, symbols and emoji), so every program's text gains them.
#include "text_cache.h"
#include "settings/settings_internal.h"
#include "text/text_internal.h"

#include "hw.h"

#include <stdio.h>
#include <string.h>

namespace {

// The device settings naming the chain (font names as OpenFont takes them,
// separated by commas) and their defaults: the faces the emulated reader's
// root holds (Debian's DejaVu, Noto, Droid fallback, Baekmuk and Symbola
// fonts; Droid's fallback face has Hangul letters but not its syllables).
const char *const MONO_KEY = "fontfallbackmono";
const char *const MONO_DEFAULT = "DejaVuSansMono";
const char *const CHAIN_KEY = "fontfallback";
const char *const CHAIN_DEFAULT =
    "NotoSansArabic,NotoSansHebrew,DejaVuSans,DroidSansFallbackFull,BaekmukDotum,Symbola";
const char *const USER_FONT_DIR = "/mnt/ext1/system/fonts";
const char *const DEVICE_FONT_DIR = "/ebrmain/fonts";
enum { MAX_FACES = 16, NAME_CHARS = 255 };

struct ChainFace {
    char name[NAME_CHARS + 1];
    bool mono_only; // only for monospace fonts
    bool tried;     // opening was tried (face is null when it failed)
    FT_Face face;
    int size; // the pixel size last set
};

struct Chain {
    bool read; // the settings were read
    int count;
    ChainFace faces[MAX_FACES];
};

Chain chain;

void add_names(const char *list, bool mono_only) {
    const char *p = list ? list : "";
    while (*p && chain.count < MAX_FACES) {
        const char *end = strchr(p, ',');
        size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
        while (n > 0 && (*p == ' ' || *p == '\t')) {
            p++;
            n--;
        }
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t'))
            n--;
        if (n > 0 && n <= NAME_CHARS) {
            ChainFace &f = chain.faces[chain.count++];
            memcpy(f.name, p, n);
            f.name[n] = 0;
            f.mono_only = mono_only;
        }
        if (!end)
            break;
        p = end + 1;
    }
}

void read_settings(void) {
    chain.read = true;
    add_names(cfg_read_string(MONO_KEY, MONO_DEFAULT), true);
    add_names(cfg_read_string(CHAIN_KEY, CHAIN_DEFAULT), false);
}

// Opens a chain face as OpenFont finds files (a path, or a name in the
// user's and then the device's font folder, with an optional ":index"),
// but without OpenFont's last resort: a face that is not there is skipped.
FT_Face open_chain_face(const char *name) {
    char base[NAME_CHARS + 1];
    snprintf(base, sizeof base, "%s", name);
    int index = 0;
    char *colon = strrchr(base, ':');
    if (colon && strlen(colon) == 2 && colon[1] >= '0' && colon[1] <= '9') {
        index = colon[1] - '0';
        *colon = 0;
    }
    static const char *const EXTENSIONS[] = {"", ".ttf", ".TTF", ".otf"};
    const char *dirs[2] = {hw_safemode() ? nullptr : USER_FONT_DIR, DEVICE_FONT_DIR};
    if (base[0] == '/') // test_face joins "" and the rest with the slash
        return static_cast<FT_Face>(test_face("", base + 1, "", index));
    for (const char *dir : dirs)
        for (const char *ext : EXTENSIONS)
            if (dir)
                if (FT_Face f = static_cast<FT_Face>(test_face(dir, base, ext, index)))
                    return f;
    return nullptr;
}

} // namespace

FT_Face text_fallback_face(unsigned int c, int size, int monospace, unsigned int *glyph) {
    if (!chain.read)
        read_settings();
    for (int i = 0; i < chain.count; i++) {
        ChainFace &f = chain.faces[i];
        if (f.mono_only && !monospace)
            continue;
        if (!f.tried) {
            f.tried = true;
            f.face = open_chain_face(f.name);
            if (f.face && !f.face->charmap) { // no Unicode map to ask
                FT_Done_Face(f.face);
                f.face = nullptr;
            }
        }
        if (!f.face)
            continue;
        FT_UInt g = FT_Get_Char_Index(f.face, c);
        if (g == 0)
            continue;
        if (f.size != size && FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(size)) == 0)
            f.size = size;
        if (f.size != size)
            continue; // a bitmap face without this size
        *glyph = g;
        return f.face;
    }
    return nullptr;
}

void lx_text_fallback_reset(void) {
    for (int i = 0; i < chain.count; i++)
        if (chain.faces[i].face)
            FT_Done_Face(chain.faces[i].face);
    chain = Chain();
}
