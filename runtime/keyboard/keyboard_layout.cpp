// keyboard_layout.cpp: reads keyboard layout files (".kbd") into the layout
// tables, with the built-in English layout when no file can be read.
#include "keyboard_state.h"
#include "files/files_internal.h"
#include "keyboard/keyboard_internal.h"

#include "hw.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

KbdLayouts kbd;

namespace {

// Lengths of the six rows of a key set, stored back to back.
const int kRowLength[6] = {11, 11, 9, 9, 9, 11};

// Built-in layout, shift off, row by row; "~" is the backspace key and
// "~~" a tilde.
// clang-format off
const char *const kDefaultRows[6] = {
    "_@$%:;!?\"()",   // punctuation
    "`1234567890",    // digits
    "qwertyuio",      // left, middle and right blocks, first row
    "asdfghjkl",      // second row
    "zxcvbnmp'",      // third row
    "~~=+-~ .,*/ ",   // bottom row: tilde, ..., backspace, ...
};
// clang-format on

// The keys of one key-set line: a "~" is the backspace key (stored as the
// touch layouts' backspace code), a doubled "~~" the tilde character, so
// that a layout can offer both. Returns the number of keys.
int decode_keys(const uint16_t *codes, int n, uint16_t *keys) {
    int count = 0;
    for (int i = 0; i < n; i++) {
        if (codes[i] == '~' && i + 1 < n && codes[i + 1] == '~') {
            keys[count++] = '~';
            i++;
        } else {
            keys[count++] = codes[i] == '~' ? (uint16_t)TSK_BS : codes[i];
        }
    }
    return count;
}

// Touch key names and their codes.
struct TouchName {
    char name[3];
    uint16_t code;
};
// clang-format off
const TouchName kTouchNames[] = {
    {"sp", ' '},       // a space key
    {"bs", TSK_BS},    // backspace
    {"ok", TSK_OK},    // accept
    {"cn", TSK_CANCEL}, // cancel
    {"lg", TSK_LANG},  // next layout
    {"sh", TSK_SHIFT}, // shift
};
// clang-format on

const char *const kUserLanguageDir = "/mnt/ext1/system/language";
const char *const kDeviceLanguageDir = "/ebrmain/language";

// Reads one line and keeps at most keep bytes of it (the rest of a longer
// line is consumed and dropped), without its LF and CR. Returns 0 at the end
// of the file.
int read_line(FILE *f, char *buf, int keep) {
    int n = 0, c, any = 0;
    while ((c = lx_fgetc(f)) != EOF) {
        any = 1;
        if (c == '\n')
            break;
        if (n < keep)
            buf[n++] = (char)c;
    }
    buf[n] = 0;
    while (n > 0 && buf[n - 1] == '\r')
        buf[--n] = 0;
    return any;
}

// Reads a section header into tag slot; returns whether the section holds
// touch layouts through *touch, and 0 when there is no usable header.
int read_header(FILE *f, int slot, int *touch) {
    char line[63];
    if (!read_line(f, line, 62))
        return 0;
    const char *p = line;
    // A first byte of 0xEF is taken as a three-byte byte order mark.
    if ((unsigned char)p[0] == 0xEF)
        for (int i = 0; i < 3 && *p; i++)
            p++;
    int n = (int)strlen(p);
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t' || p[n - 1] == '\r'))
        n--;
    if (n == 0)
        return 0;
    kbd.lang[slot][0] = p[0];
    kbd.lang[slot][1] = n > 1 ? p[1] : 0;
    kbd.lang[slot][2] = 0;
    *touch = strchr(p, ':') != nullptr;
    return 1;
}

// Reads the six lines of one key set; short lines are centred in their row.
void read_keyset(FILE *f, uint16_t *keys) {
    char line[256];
    uint16_t codes[257];
    int pos = 0;
    for (int row = 0; row < 6; row++) {
        int len = kRowLength[row];
        int n = read_line(f, line, 255) ? utf2ucs(line, codes, 257) : 0;
        n = decode_keys(codes, n, codes);
        if (n > len)
            n = len;
        int start = (len - n) / 2;
        for (int i = 0; i < len; i++)
            keys[pos + i] = ' ';
        for (int i = 0; i < n; i++)
            keys[pos + start + i] = codes[i];
        pos += len;
    }
    for (; pos < KBD_KEYS; pos++)
        keys[pos] = 0;
}

int is_blank(uint16_t c) { return c == ' ' || c == '\t'; }

// Parses one touch row into keys (at most KBD_TS_MAX_ROW_KEYS of them are
// stored, and none beyond room); returns the number of tokens on the line
// and the stored row's width in units through *width.
int parse_touch_row(const uint16_t *s, int row, TouchKey *keys, int room, int *stored, int *width) {
    int tokens = 0, col = 0;
    *stored = 0;
    while (*s) {
        while (is_blank(*s))
            s++;
        if (!*s)
            break;
        uint16_t code = *s;
        int taken = 1;
        for (const TouchName &tn : kTouchNames) {
            if (s[0] == (uint16_t)tn.name[0] && s[1] == (uint16_t)tn.name[1] &&
                (s[2] == 0 || s[2] == ':' || is_blank(s[2]))) {
                code = tn.code;
                taken = 2;
                break;
            }
        }
        s += taken;
        int w = 1;
        if (*s == ':') {
            s++;
            if (*s >= '1' && *s <= '9')
                w = *s - '0';
            if (*s)
                s++;
        }
        // Whatever else the token holds is not part of the key.
        while (*s && !is_blank(*s))
            s++;
        tokens++;
        if (*stored < KBD_TS_MAX_ROW_KEYS && *stored < room) {
            TouchKey &k = keys[*stored];
            k.code = code;
            k.x = (int16_t)col;
            k.y = (int16_t)row;
            k.w = (int16_t)w;
            (*stored)++;
            col += w;
        }
    }
    *width = col;
    return tokens;
}

// Reads one touch layout up to a "--" line, a line without keys or the end
// of the file; returns its key count.
int read_touch_layout(FILE *f, TouchKey *keys) {
    char line[256];
    uint16_t codes[257];
    int count = 0, rows = 0;
    while (read_line(f, line, 255)) {
        if (line[0] == '-' && line[1] == '-')
            break;
        utf2ucs(line, codes, 257);
        int stored = 0, width = 0;
        int room = rows < KBD_TS_MAX_ROWS ? KBD_TS_MAX_KEYS - count : 0;
        if (parse_touch_row(codes, rows, keys + count, room, &stored, &width) == 0)
            break;
        if (rows >= KBD_TS_MAX_ROWS)
            continue; // further rows are read and ignored
        count += stored;
        if (width > kbd.tscols)
            kbd.tscols = width;
        rows++;
    }
    if (rows > kbd.tsrows)
        kbd.tsrows = rows;
    return count;
}

int top_rows_used(const uint16_t *keys) {
    for (int i = 0; i < 22; i++)
        if (keys[i] != ' ')
            return 1;
    return 0;
}

// Reads the key sets and touch layouts of the section whose header is in
// slot.
void read_layout(FILE *f, int slot, int touch) {
    read_keyset(f, kbd.keydata[slot][0]);
    read_keyset(f, kbd.keydata[slot][1]);
    if (top_rows_used(kbd.keydata[slot][0]) || top_rows_used(kbd.keydata[slot][1]))
        kbd.toparea = 1;
    TouchLayout &ts = kbd.tskeyboard[slot];
    ts.count[0] = ts.count[1] = 0;
    if (touch) {
        ts.count[0] = read_touch_layout(f, ts.keys[0]);
        ts.count[1] = read_touch_layout(f, ts.keys[1]);
    }
}

FILE *open_keyboard_file(const char *dir, const char *name) {
    char path[512];
    snprintf(path, sizeof path, "%s/%s/%s.kbd", dir, "keyboard", name);
    return lx_fopen(path, "r");
}

} // namespace

extern "C" void load_default_kbd(void) {
    for (int slot = 0; slot < 2; slot++) {
        uint16_t *lower = kbd.keydata[slot][0];
        uint16_t *upper = kbd.keydata[slot][1];
        int pos = 0;
        for (int row = 0; row < 6; row++) {
            uint16_t codes[16], keys[16];
            int n = (int)strlen(kDefaultRows[row]);
            for (int i = 0; i < n; i++)
                codes[i] = (unsigned char)kDefaultRows[row][i];
            decode_keys(codes, n, keys);
            for (int i = 0; i < kRowLength[row]; i++, pos++) {
                uint16_t c = keys[i];
                lower[pos] = c;
                // Only the letters of the three blocks have an upper case.
                upper[pos] = (row >= 2 && row <= 4 && c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
            }
        }
        for (; pos < KBD_KEYS; pos++)
            lower[pos] = upper[pos] = 0;
        strcpy(kbd.lang[slot], "EN");
    }
    for (TouchLayout &ts : kbd.tskeyboard)
        ts.count[0] = ts.count[1] = 0;
    kbd.nlangs = 1;
    kbd.toparea = 1;
    kbd.tsrows = 0;
    kbd.tscols = 0;
}

extern "C" void load_kbd_from_file(FILE *f) {
    kbd.toparea = 0;
    kbd.tsrows = 0;
    kbd.tscols = 0;
    for (TouchLayout &ts : kbd.tskeyboard)
        ts.count[0] = ts.count[1] = 0;
    int touch = 0;
    if (!f || !read_header(f, 0, &touch)) {
        load_default_kbd();
        return;
    }
    read_layout(f, 0, touch);
    kbd.nlangs = 1;
    for (int slot = 1; slot < KBD_FILE_LAYOUTS; slot++) {
        if (!read_header(f, slot, &touch))
            break;
        read_layout(f, slot, touch);
        kbd.nlangs = slot + 1;
    }
}

extern "C" void LoadKeyboard(const char *name) {
    if (!name)
        name = "";
    if (name != kbd.klang) {
        strncpy(kbd.klang, name, sizeof kbd.klang - 1);
        kbd.klang[sizeof kbd.klang - 1] = 0;
    }
    FILE *f = nullptr;
    if (!hw_safemode())
        f = open_keyboard_file(kUserLanguageDir, name);
    if (!f)
        f = open_keyboard_file(kDeviceLanguageDir, name);
    // Either way the standard layouts are back: a custom file shown before is
    // no longer in the tables.
    kbd.reloadkbd = 0;
    if (!f) {
        load_default_kbd();
    } else {
        load_kbd_from_file(f);
        lx_fclose(f);
        Config *cfg = GetGlobalConfig();
        const char *want = cfg ? ReadString(cfg, "layout", "") : "";
        for (int i = 0; i < kbd.nlangs; i++)
            if (want && *want && utfcasecmp(kbd.lang[i], want) == 0)
                kbd.clang = i;
    }
    // A file with fewer layouts than the last one may leave the index behind.
    if (kbd.clang < 0 || kbd.clang >= kbd.nlangs)
        kbd.clang = 0;
}

// In safe mode LoadKeyboard skips the user's files, so the list does too.
extern "C" char **EnumKeyboards(void) {
    if (hw_safemode())
        return lx_enum_files(&kbd.kbd_list, "/ebrmain/language/keyboard", nullptr, nullptr, ".kbd");
    return lx_enum_files(&kbd.kbd_list, "/mnt/ext1/system/language/keyboard",
                         "/ebrmain/language/keyboard", nullptr, ".kbd");
}

extern "C" const char *GetKeyboardLayout(int n) {
    return n >= 0 && n < kbd.nlangs ? kbd.lang[n] : nullptr;
}

void kbd_next_layout(void) {
    kbd.clang = (kbd.clang + 1) % (kbd.nlangs > 0 ? kbd.nlangs : 1);
    Config *cfg = GetGlobalConfig();
    if (cfg) {
        WriteString(cfg, "layout", kbd.lang[kbd.clang]);
        SaveConfig(cfg);
    }
}

// Puts the layout tables back to those of a fresh process.
void kbd_layout_reset(void) {
    char **list = kbd.kbd_list;
    if (list) {
        for (char **p = list; *p; p++)
            lx_free(*p);
        lx_free(list);
    }
    memset(&kbd, 0, sizeof kbd);
}
