// text_font.cpp: finding and opening fonts, the shared face table, size
// caches, the current font and the registered font list.
#include "text_cache.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"
#include "text/text_internal.h"

#include "hw.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Turns font names into Font records over shared FreeType faces and keeps the current font that
// measuring and drawing read. OpenFont resolves an alias, finds or opens the face stored under the
// resolved name, and counts itself as a user of the face and of its size cache; CloseFont takes
// both counts back and frees what nobody uses. SetFont points the shared state at one cache, and
// char_index works on the face chosen there. A FreeType face holds one pixel size at a time, so
// code that sets another size must restore the current font's. lx_text_reset drops everything but
// the FreeType library.
const char *const USER_FONT_DIR = "/mnt/ext1/system/fonts";
const char *const DEVICE_FONT_DIR = "/ebrmain/fonts";
const char *const FALLBACK_FONT = "LiberationSans";
// PATH_MAX_CHARS leaves out the terminator, so buffers are declared one byte longer.
enum { FACE_TABLE_BUCKETS = 71, PATH_MAX_CHARS = 255, ENUM_GROWTH = 16, PROBE_BYTES = 512 };

// The aliases and the names they stand for when the global settings give
// none (a runtime used before the screen is opened).
struct FontAlias {
    const char *alias;
    size_t setting; // offset of the configured name in lxstate.text
    const char *deflt;
};
// clang-format off
const FontAlias ALIASES[] = {
    {"default", offsetof(LxTextState, font_regular), "LiberationSans"},
    {"defaultb", offsetof(LxTextState, font_bold), "LiberationSans-Bold"},
    {"defaulti", offsetof(LxTextState, font_italic), "LiberationSans-Italic"},
    {"defaultbi", offsetof(LxTextState, font_bolditalic), "LiberationSans-BoldItalic"},
};
// clang-format on

// Symbol-map fall-back: Cyrillic letters that Windows-1251 places outside
// the contiguous А..я block, with the Latin or Cyrillic look-alike tried
// when the font has no glyph at the Windows-1251 code either.
struct Cp1251Extra {
    unsigned short ucs;
    unsigned char code;
    unsigned char lookalike;
};
// clang-format off
const Cp1251Extra CP1251_EXTRA[] = {
    {0x0401, 0xA8, 0xC5}, // Ё -> Е
    {0x0404, 0xAA, 0xC5}, // Є -> Е
    {0x0406, 0xB2, 0x49}, // І -> Latin I
    {0x0407, 0xAF, 0x49}, // Ї -> Latin I
    {0x0451, 0xB8, 0xE5}, // ё -> е
    {0x0454, 0xBA, 0xE5}, // є -> е
    {0x0456, 0xB3, 0x69}, // і -> Latin i
    {0x0457, 0xBF, 0x69}, // ї -> Latin i
};
// clang-format on

struct FontState {
    // Created by the first OpenFont or EnumFonts call that needs it.
    FT_Library library;
    Font *font;       // the current font (SetFont); null for none
    HashTable *faces; // resolved name -> FaceRecord
    TextCurrent current;
    // A private copy of the caller's array; the fonts in it still belong to the caller, and
    // CloseFont blanks their slots.
    Font **registered;
    int registered_count;
    char **enum_result;  // the names EnumFonts returned last
    char **enum_listing; // the directory listing behind it
};

FontState fonts;

// Null becomes an empty string; the copy is released with lx_free.
char *copy_string(const char *s) { return lx_strdup(s ? s : ""); }

// Matches aliases without regard to case; other names come back unchanged. The result may point
// into lxstate.text or at the caller's own string, so whoever keeps it must copy it.
const char *resolve_alias(const char *name) {
    for (const FontAlias &a : ALIASES) {
        if (strcasecmp(name, a.alias) == 0) {
            const char *configured = reinterpret_cast<const char *>(&lxstate.text) + a.setting;
            return configured[0] ? configured : a.deflt;
        }
    }
    return name;
}

// Opens a device path as a face after reading its head through the file
// wrappers, so that a sleeping storage is woken first.
FT_Face open_path(const char *path, int index) {
    FILE *f = lx_fopen(path, "rb");
    if (!f)
        return nullptr;
    unsigned char head[PROBE_BYTES];
    size_t got = lx_fread(head, 1, sizeof head, f);
    lx_fclose(f);
    // An empty file is refused here, before FreeType sees it.
    if (got == 0)
        return nullptr;
    char host[4096];
    // FreeType opens the file by itself, not through the wrappers, so it needs the host's path
    // instead of the device's.
    hw_device_path(path, host, sizeof host);
    FT_Face face = nullptr;
    if (FT_New_Face(fonts.library, host, index, &face) != 0)
        return nullptr;
    return face;
}

// Symbol fonts get no character map selected by FreeType; take their first
// one so that the Windows-1251 fall-back can work on it.
void select_charmap(FT_Face face) {
    if (!face->charmap && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
}

// The last resort for plain names. It looks in the device folder alone, so it works the same in
// safe mode.
FT_Face fallback_face() {
    FT_Face face = static_cast<FT_Face>(test_face(DEVICE_FONT_DIR, FALLBACK_FONT, ".ttf", 0));
    if (!face)
        face = static_cast<FT_Face>(test_face(DEVICE_FONT_DIR, FALLBACK_FONT, ".TTF", 0));
    return face;
}

// Tries the user's folder first, so a user's file wins over a device font of the same name. A
// plain name that is found nowhere ends at the fallback face, while an absolute path that cannot
// be opened gives null.
FT_Face find_face(const char *resolved) {
    char name[PATH_MAX_CHARS + 1];
    // A longer name cannot name a file here; cut short it could name another.
    if (strlen(resolved) > PATH_MAX_CHARS)
        return resolved[0] == '/' ? nullptr : fallback_face();
    snprintf(name, sizeof name, "%s", resolved);
    int index = 0;
    char *colon = strrchr(name, ':');
    // The length counts the colon itself, so a suffix of one character is taken as the face index:
    // "Serif:2" opens face 2 of "Serif". In "Serif:12" the suffix is three long and stays part of
    // the name.
    if (colon && strlen(colon) <= 2) {
        index = atoi(colon + 1);
        *colon = 0;
    }
    if (name[0] == '/')
        return open_path(name, index);
    // The empty extension comes first so that a name already carrying its extension is found as it
    // stands.
    static const char *const EXTENSIONS[] = {"", ".ttf", ".TTF"};
    FT_Face face = nullptr;
    if (!hw_safemode())
        for (const char *ext : EXTENSIONS)
            if (!face)
                face = static_cast<FT_Face>(test_face(USER_FONT_DIR, name, ext, index));
    for (const char *ext : EXTENSIONS)
        if (!face)
            face = static_cast<FT_Face>(test_face(DEVICE_FONT_DIR, name, ext, index));
    return face ? face : fallback_face();
}

// Appends an empty cache to the face; its user count starts at zero and OpenFont raises it. The
// two glyph tables are indexed by glyph number, and a null slot means the glyph is not rendered
// yet.
SizeCache *new_sizecache(FaceRecord *face, int size) {
    SizeCache *c = static_cast<SizeCache *>(lx_malloc(sizeof(SizeCache)));
    memset(c, 0, sizeof *c);
    c->size = size;
    size_t slots = static_cast<size_t>(face->glyph_count > 0 ? face->glyph_count : 1);
    c->aa_glyphs = static_cast<GlyphImage **>(lx_malloc(slots * sizeof(GlyphImage *)));
    c->mono_glyphs = static_cast<GlyphImage **>(lx_malloc(slots * sizeof(GlyphImage *)));
    memset(c->aa_glyphs, 0, slots * sizeof(GlyphImage *));
    memset(c->mono_glyphs, 0, slots * sizeof(GlyphImage *));
    // Growing may move the array of pointers but not the records behind them, so a cache pointer
    // held in the current state stays valid.
    face->caches = static_cast<SizeCache **>(
        lx_realloc(face->caches, sizeof(SizeCache *) * static_cast<size_t>(face->cache_count + 1)));
    face->caches[face->cache_count++] = c;
    return c;
}

void free_glyph_table(GlyphImage **table, int count) {
    if (!table)
        return;
    // Slots may point at the two shared marker images, which are static objects and must not reach
    // lx_free.
    for (int i = 0; i < count; i++)
        if (table[i] && table[i] != &text_empty_glyph && table[i] != &text_no_fallback)
            lx_free(table[i]);
    lx_free(table);
}

// Caches that CloseFont emptied earlier hold only null pointers and zero counts, so emptying them
// again here frees nothing twice. The caller must take the record out of the face table first or
// discard the whole table afterwards.
void free_face(FaceRecord *face) {
    for (int i = 0; i < face->cache_count; i++) {
        text_free_sizecache(face->caches[i], face->glyph_count);
        lx_free(face->caches[i]);
    }
    lx_free(face->caches);
    FT_Done_Face(face->handle);
    lx_free(face->key);
    lx_free(face);
}

int free_face_entry(const char *, void *value, void *) {
    free_face(static_cast<FaceRecord *>(value));
    return 0;
}

// 1 when the face of a font is still a live record of the face table (a
// font that outlived a runtime reset points at a face that is gone).
bool face_is_live(const Font *font) {
    // The font's face pointer is only compared, not followed, since it may dangle. Fonts named
    // "null" have no face and so are not live.
    return fonts.faces && font->face && vhash_find(fonts.faces, font->name) == font->face;
}

void free_enum_result() {
    if (!fonts.enum_result)
        return;
    for (char **p = fonts.enum_result; *p; p++)
        lx_free(*p);
    lx_free(fonts.enum_result);
    fonts.enum_result = nullptr;
}

} // namespace

// The two markers have equal contents and are told apart by address, so they must remain separate
// objects.
GlyphImage text_empty_glyph = {0, 0, 0, 0};
GlyphImage text_no_fallback = {0, 0, 0, 0};

TextCurrent *text_current(void) { return &fonts.current; }

// Released caches carry size -1, so asking for their former size passes over them and appends a
// new one. With create at 0 a missing size gives null.
SizeCache *text_find_sizecache(FaceRecord *face, int size, int create) {
    for (int i = 0; i < face->cache_count; i++)
        if (face->caches[i]->size == size)
            return face->caches[i];
    return create ? new_sizecache(face, size) : nullptr;
}

// glyph_count must be the count the tables were allocated with. Pointers and counts are cleared as
// well as freed, because the record stays in its face's array and is emptied once more when the
// face goes.
void text_free_sizecache(SizeCache *c, int glyph_count) {
    for (uint16_t *&page : c->widths) {
        lx_free(page);
        page = nullptr;
    }
    for (KernBucket *&b : c->kerning) {
        if (b) {
            lx_free(b->entries);
            lx_free(b);
        }
        b = nullptr;
    }
    free_glyph_table(c->aa_glyphs, glyph_count);
    free_glyph_table(c->mono_glyphs, glyph_count);
    c->aa_glyphs = c->mono_glyphs = nullptr;
    for (auto &flavour : c->fallback_glyphs)
        for (GlyphImage **&page : flavour) {
            // These pages are indexed by character, not by glyph, so their length is 256 whatever
            // the face's glyph count.
            free_glyph_table(page, 256);
            page = nullptr;
        }
    for (int i = 0; i < c->wide_count; i++)
        for (GlyphImage *img : c->wide[i].image)
            if (img && img != &text_empty_glyph)
                lx_free(img);
    lx_free(c->wide);
    c->wide = nullptr;
    c->wide_count = c->wide_capacity = 0;
}

extern "C" void *test_face(const char *dir, const char *name, const char *ext, int index) {
    char path[PATH_MAX_CHARS + 1];
    // snprintf returns the length the full path would have. With "/ebrmain/fonts" and its slash
    // taking 15 characters, name and extension together may have 240.
    int n = snprintf(path, sizeof path, "%s/%s%s", dir, name, ext);
    if (n < 0 || n > PATH_MAX_CHARS)
        return nullptr; // a cut path could name another file
    return open_path(path, index);
}

// Returns a new Font that the caller releases with CloseFont, or null for a null name, a size out
// of range or a face that cannot be opened. Antialiasing needs both the argument and the global
// setting.
extern "C" Font *OpenFont(const char *name, int size, int antialias) {
    if (!name)
        return nullptr;
    if (!fonts.library) {
        FT_Error e = FT_Init_FreeType(&fonts.library);
        if (e) {
            fprintf(stderr, "FT_Init_Freetype: error %i\n", e);
            fonts.library = nullptr;
            return nullptr;
        }
    }
    // Glyphs of sizes outside this range would be empty or unreasonably
    // large; the terminal's size keys stop at the first size refused.
    if (size < LX_FONT_MIN_SIZE || size > LX_FONT_MAX_SIZE) {
        fprintf(stderr, "OpenFont: cannot set char size %i for %s\n", size, name);
        return nullptr;
    }
    // The name "null" gives a font without a face: selecting it leaves no face current, and
    // char_index then answers 0.
    if (strcasecmp(name, "null") == 0) {
        Font *f = static_cast<Font *>(lx_malloc(sizeof(Font)));
        memset(f, 0, sizeof *f);
        f->name = copy_string(name);
        f->family = f->name;
        f->size = size;
        return f;
    }
    const char *resolved = resolve_alias(name);
    if (!fonts.faces)
        fonts.faces = vhash_new(FACE_TABLE_BUCKETS, def_addproc, def_delproc);
    // The key is the resolved name, so an alias and the name it stands for share one face and its
    // caches.
    FaceRecord *face = static_cast<FaceRecord *>(vhash_find(fonts.faces, resolved));
    if (!face) {
        FT_Face handle = find_face(resolved);
        if (!handle) {
            fprintf(stderr, "FT_New_Face: cannot open %s\n", resolved);
            return nullptr;
        }
        select_charmap(handle);
        face = static_cast<FaceRecord *>(lx_malloc(sizeof(FaceRecord)));
        memset(face, 0, sizeof *face);
        face->handle = handle;
        face->glyph_count = static_cast<int>(handle->num_glyphs);
        // The record needs its own copy: the resolved name may lie in the settings or in the
        // caller's memory, and CloseFont later deletes the table entry by this key.
        face->key = copy_string(resolved);
        vhash_add(fonts.faces, resolved, face);
    }
    FT_Face h = face->handle;
    Font *f = static_cast<Font *>(lx_malloc(sizeof(Font)));
    memset(f, 0, sizeof *f);
    f->size = size;
    f->name = copy_string(resolved);
    // Borrowed from the FreeType face or from the font's own name, so CloseFont does not free it
    // separately.
    f->family = h->family_name ? h->family_name : f->name;
    f->bold = (h->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0;
    f->italic = (h->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    f->encoding_id = h->charmap ? h->charmap->encoding_id : 0;
    f->antialias = (antialias && lxstate.text.antialiasing) ? 1 : 0;
    f->face = face;
    face->users++;
    // A refused size is only reported; the font is still returned, with the metrics the face has
    // at that moment.
    if (FT_Set_Pixel_Sizes(h, 0, static_cast<FT_UInt>(size)) != 0)
        fprintf(stderr, "OpenFont: cannot set char size %i for %s\n", size, resolved);
    // FreeType gives these metrics in 1/64 pixel; the shift makes whole pixels, as 1216 >> 6 = 19.
    f->ascent = static_cast<int>(h->size->metrics.ascender >> 6);
    f->height = f->line_height = static_cast<int>(h->size->metrics.height >> 6);
    text_find_sizecache(face, size, 1)->users++;
    // The face may be the current font's at another size: give it back the
    // size the current font measures and draws with.
    if (fonts.current.face == face && fonts.font && fonts.font->size != size)
        FT_Set_Pixel_Sizes(h, 0, static_cast<FT_UInt>(fonts.font->size));
    return f;
}

// Detaches the font from the current state and the registered list before anything is freed. A
// font that outlived a reset skips the counting, as its face is already gone, and only its name
// and record are released.
extern "C" void CloseFont(Font *font) {
    if (!font)
        return;
    if (fonts.font == font) {
        fonts.font = nullptr;
        fonts.current.face = nullptr;
        fonts.current.cache = nullptr;
        fonts.current.glyphs = nullptr;
    }
    // A registered entry must not outlive its font: its code then selects
    // nothing.
    for (int i = 0; i < fonts.registered_count; i++)
        if (fonts.registered[i] == font)
            fonts.registered[i] = nullptr;
    if (face_is_live(font)) {
        FaceRecord *face = static_cast<FaceRecord *>(font->face);
        SizeCache *c = text_find_sizecache(face, font->size, 1);
        // The last font of this size frees the images, but the emptied record stays in the face's
        // array, marked with -1, until the face itself is freed.
        if (--c->users <= 0) {
            text_free_sizecache(c, face->glyph_count);
            c->size = -1;
            c->users = 0;
        }
        if (--face->users <= 0) {
            if (fonts.current.face == face) {
                fonts.current.face = nullptr;
                fonts.current.cache = nullptr;
                fonts.current.glyphs = nullptr;
            }
            // This must come before free_face, which frees the key used here for the lookup.
            vhash_delete(fonts.faces, face->key);
            free_face(face);
        }
    }
    lx_free(font->name);
    lx_free(font);
}

extern "C" Font *lx_current_font(void) { return fonts.font; }

extern "C" int lx_current_color(void) { return fonts.current.color; }

// Color -1 means the font's own color; with no font, negative colors become 0. The font is
// borrowed, not copied. One whose face is no longer live still becomes the current font, but face,
// cache and glyph table stay null.
extern "C" void SetFont(Font *font, int color) {
    fonts.font = font;
    TextCurrent &cur = fonts.current;
    cur.face = nullptr;
    cur.cache = nullptr;
    cur.glyphs = nullptr;
    if (!font) {
        cur.antialias = 0;
        cur.color = color < 0 ? 0 : color;
        return;
    }
    cur.color = color == -1 ? font->color : color;
    cur.antialias = font->antialias;
    if (!font->face || !face_is_live(font))
        return;
    FaceRecord *face = static_cast<FaceRecord *>(font->face);
    cur.face = face;
    cur.cache = text_find_sizecache(face, font->size, 1);
    cur.glyphs = font->antialias ? cur.cache->aa_glyphs : cur.cache->mono_glyphs;
    // Another font of the same face may have left it at a different size.
    FT_Set_Pixel_Sizes(face->handle, 0, static_cast<FT_UInt>(font->size));
}

// Returns the glyph index in the current face, or 0 when there is none. The Windows-1251 attempts
// are made only for a character map with encoding id 0; other maps give their first answer.
extern "C" unsigned int char_index(unsigned short c) {
    FaceRecord *face = fonts.current.face;
    if (!face)
        return 0;
    FT_Face h = face->handle;
    FT_UInt g = FT_Get_Char_Index(h, c);
    if (g != 0 || !h->charmap || h->charmap->encoding_id != 0)
        return g;
    unsigned int code = c, lookalike = c;
    if (c >= 0x0410 && c <= 0x044F) {
        // Maps the contiguous block onto 0xC0 to 0xFF: 0x0410 - 0x350 = 0xC0 and 0x044F - 0x350 =
        // 0xFF.
        code = c - 0x350u;
    } else {
        for (const Cp1251Extra &e : CP1251_EXTRA)
            if (e.ucs == c) {
                code = e.code;
                lookalike = e.lookalike;
            }
    }
    g = FT_Get_Char_Index(h, code);
    // For 0x0401 the code 0xA8 was asked first and 0xC5 is asked now. Characters outside the extra
    // table have themselves as look-alike.
    if (g == 0)
        g = FT_Get_Char_Index(h, lookalike);
    return g;
}

// Replaces the earlier list; a null list or a count of zero or less just clears it.
extern "C" void RegisterFontList(Font **list, int count) {
    lx_free(fonts.registered);
    fonts.registered = nullptr;
    fonts.registered_count = 0;
    if (!list || count <= 0)
        return;
    fonts.registered = static_cast<Font **>(lx_malloc(sizeof(Font *) * static_cast<size_t>(count)));
    memcpy(fonts.registered, list, sizeof(Font *) * static_cast<size_t>(count));
    fonts.registered_count = count;
}

// Codes count from 1, so code 1 selects slot 0. Returns 0 and leaves the current font alone when
// the code is out of range or its font was closed. A color set in the font wins over the argument
// unless it is -1.
extern "C" int cmd_change_font(int code, int color) {
    if (!fonts.registered || code < 1 || code > fonts.registered_count)
        return 0;
    Font *f = fonts.registered[code - 1];
    if (!f)
        return 0;
    SetFont(f, f->color == -1 ? color : f->color);
    return 1;
}

// The list ends with null and belongs to this module: it is valid until the next call or a reset,
// and the caller must not free it. Without a FreeType library it is empty, not null.
extern "C" char **EnumFonts(void) {
    free_enum_result();
    if (!fonts.library && FT_Init_FreeType(&fonts.library) != 0)
        fonts.library = nullptr;
    // In safe mode OpenFont skips the user's fonts, so the list does too.
    const int safe = hw_safemode();
    lx_enum_files(&fonts.enum_listing, DEVICE_FONT_DIR, safe ? nullptr : USER_FONT_DIR, nullptr,
                  ".ttf");
    int count = 0, capacity = ENUM_GROWTH;
    char **out = static_cast<char **>(lx_malloc(sizeof(char *) * static_cast<size_t>(capacity)));
    auto add = [&](char *name) {
        // One slot is kept free for the closing null: with capacity 16, the sixteenth name makes
        // the array grow to 32 before it is stored.
        if (count + 1 >= capacity) {
            capacity += ENUM_GROWTH;
            out = static_cast<char **>(
                lx_realloc(out, sizeof(char *) * static_cast<size_t>(capacity)));
        }
        out[count++] = name;
    };
    struct Try {
        const char *dir;
        const char *ext;
    };
    static const Try TRIES[] = {{USER_FONT_DIR, ".ttf"},
                                {USER_FONT_DIR, ".TTF"},
                                {DEVICE_FONT_DIR, ".ttf"},
                                {DEVICE_FONT_DIR, ".TTF"}};
    for (char **p = fonts.enum_listing; fonts.library && p && *p; p++) {
        FT_Face face = nullptr;
        // Index -1 asks FreeType only to recognise the file and report its number of faces. User
        // files are tried before device files, in the order OpenFont uses.
        for (const Try &t : TRIES)
            if (!face && !(safe && t.dir == USER_FONT_DIR))
                face = static_cast<FT_Face>(test_face(t.dir, *p, t.ext, -1));
        if (!face)
            continue;
        add(copy_string(*p));
        // Face 0 is already listed under the plain name; further faces of a collection get a
        // suffix, such as "Serif:1".
        for (long i = 1; i < face->num_faces; i++) {
            char name[PATH_MAX_CHARS + 16];
            snprintf(name, sizeof name, "%s:%li", *p, i);
            add(copy_string(name));
        }
        FT_Done_Face(face);
    }
    out[count] = nullptr;
    fonts.enum_result = out;
    return out;
}

// Frees the faces and lists but not the Font records, which their holders still close with
// CloseFont. Clearing the face table is what makes face_is_live answer false for them.
extern "C" void lx_text_reset(void) {
    if (fonts.faces) {
        hash_enumerate(fonts.faces, nullptr, free_face_entry, nullptr);
        hash_destroy(fonts.faces);
    }
    free_enum_result();
    if (fonts.enum_listing) {
        for (char **p = fonts.enum_listing; *p; p++)
            lx_free(*p);
        lx_free(fonts.enum_listing);
    }
    lx_free(fonts.registered);
    lx_text_glyph_reset();
    lx_text_symbol_reset();
    lx_text_fallback_reset();
    FT_Library library = fonts.library; // created once and kept for the process
    // Clears the freed pointers and the current font in one step; the library is put back because
    // later opens use it again.
    fonts = FontState();
    fonts.library = library;
    lxstate.text = LxTextState{};
}
