// keyboard_edit.cpp: the on-screen keyboard's line editor: inserting,
// deleting, word moves and writing the text back to the caller's buffer.
#include "keyboard_state.h"
#include "lx_pixels.h"

#include <string.h>

namespace {

// Bytes of one UCS-2 code in UTF-8; each half of a surrogate pair stands
// for two of its character's four.
int utf8_length(uint16_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c <= 0xDFFF) ? 2 : 3;
}

bool is_pair_at(int i) {
    return i >= 0 && i + 1 < ks.clen && ks.cbuffer[i] >= 0xD800 && ks.cbuffer[i] <= 0xDBFF &&
           ks.cbuffer[i + 1] >= 0xDC00 && ks.cbuffer[i + 1] <= 0xDFFF;
}

int text_bytes(void) {
    int n = 0;
    for (int i = 0; i < ks.clen; i++)
        n += utf8_length(ks.cbuffer[i]);
    return n;
}

int is_blank(uint16_t c) { return c == ' '; }

} // namespace

void kbd_clear_text(void) {
    ks.clen = ks.cpos = 0;
    ks.cbuffer[0] = 0;
    ks.selectall = 0;
}

void kbd_insert_char(uint16_t c) {
    if (ks.selectall)
        kbd_clear_text();
    // The caller's buffer holds maxlen bytes with the terminating zero; a
    // character whose UTF-8 form would not fit whole is refused, so the text
    // on the screen is always the text in the buffer.
    if (c == 0 || ks.clen >= ks.cmax - 1 || text_bytes() + utf8_length(c) > ks.cmax - 1)
        return;
    for (int i = ks.clen; i > ks.cpos; i--)
        ks.cbuffer[i] = ks.cbuffer[i - 1];
    ks.cbuffer[ks.cpos++] = c;
    ks.cbuffer[++ks.clen] = 0;
}

void kbd_backspace(void) {
    if (ks.selectall) {
        kbd_clear_text();
        return;
    }
    if (ks.cpos == 0)
        return;
    int from = kbd_char_left(ks.cpos), n = ks.cpos - from;
    for (int i = from; i + n <= ks.clen; i++)
        ks.cbuffer[i] = ks.cbuffer[i + n];
    ks.cpos = from;
    ks.clen -= n;
}

int kbd_char_left(int pos) { return pos <= 0 ? 0 : is_pair_at(pos - 2) ? pos - 2 : pos - 1; }

int kbd_char_right(int pos) {
    return pos >= ks.clen ? ks.clen : is_pair_at(pos) ? pos + 2 : pos + 1;
}

// Encodes the text character by character: the editor already keeps its
// UTF-8 form within cmax - 1 bytes, and ucs2utf would stop two bytes short
// of its capacity and drop the last character of a full buffer.
void update_buffer(void) {
    if (!ks.rbuffer || ks.cmax <= 0)
        return;
    int n = 0;
    for (int i = 0; i < ks.clen && ks.cbuffer[i]; i++) {
        // A surrogate pair is encoded together, as its one character.
        unsigned short one[3] = {ks.cbuffer[i], is_pair_at(i) ? ks.cbuffer[i + 1] : (uint16_t)0, 0};
        if (one[1])
            i++;
        char bytes[8];
        int len = ucs2utf(one, bytes, sizeof bytes);
        if (len <= 0 || n + len > ks.cmax - 1)
            break;
        memcpy(ks.rbuffer + n, bytes, (size_t)len);
        n += len;
    }
    ks.rbuffer[n] = 0;
}

// The key under the selection of the key-navigated form.
static uint16_t selected_key(void) {
    int pos;
    switch (ks.area) {
    case AREA_TOP: pos = 11 * ks.ry + ks.rx; break;
    case AREA_LEFT: pos = 22 + 9 * ks.ry + ks.rx; break;
    case AREA_MIDDLE: pos = 25 + 9 * ks.ry + ks.rx; break;
    case AREA_RIGHT: pos = 28 + 9 * ks.ry + ks.rx; break;
    case AREA_BOTTOM: pos = 49 + ks.rx; break;
    default: return 0;
    }
    if (pos < 0 || pos >= KBD_USED_KEYS)
        return 0;
    return kbd.keydata[kbd.clang][ks.cshift][pos];
}

void enter_char(void) {
    uint16_t key = selected_key();
    if (key == TSK_BS)
        kbd_backspace();
    else if (key)
        kbd_insert_char(key);
    ks.area = AREA_IDLE;
    update_buffer();
}

// Start of the word before pos (the word the cursor is in, or the one
// before the blanks left of the cursor).
int kbd_word_left(int pos) {
    if (pos > ks.clen)
        pos = ks.clen;
    while (pos > 0 && is_blank(ks.cbuffer[pos - 1]))
        pos--;
    while (pos > 0 && !is_blank(ks.cbuffer[pos - 1]))
        pos--;
    return pos;
}

// Start of the next word: the first position at or after pos that follows a
// blank and is no blank itself; the end of the text when there is none.
int kbd_word_right(int pos) {
    for (int p = pos < 1 ? 1 : pos; p < ks.clen; p++)
        if (is_blank(ks.cbuffer[p - 1]) && !is_blank(ks.cbuffer[p]))
            return p;
    return ks.clen;
}
