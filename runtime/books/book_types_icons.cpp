// book_types_icons.cpp: the built-in icons of the file types, used when the
// theme has no picture of the name an "extensions.cfg" line gives.
#include "book_types.h"
#include "lx_pixels.h"

#include <string.h>
#include <strings.h>

namespace {

const int W = 16, H = 20; // the size of the built-in file icon

// Pictures drawn as text: '#' black, '+' dark grey, '.' light grey, ' ' white.
typedef const char *Art[H];

const Art FOLDER = {
    "                ", "                ", "                ", "  ####          ",
    " #....#         ", " #.....######## ", " #............# ", " ############## ",
    " #............# ", " #............# ", " #............# ", " #............# ",
    " #............# ", " #............# ", " #............# ", " #............# ",
    " ############## ", "                ", "                ", "                ",
};

// A stack of pictures.
const Art ALBUM = {
    "                ", "                ", "    ##########  ", "    #        #  ",
    "  ##########+#  ", "  #        #+#  ", "################", "#              #",
    "#          ##  #", "#         #..# #", "#   #      ##  #", "#  #+#         #",
    "# #+++#  #     #", "##+++++##+#    #", "#++++++++++#   #", "#+++++++++++#  #",
    "################", "                ", "                ", "                ",
};

// Hills under the sun in a frame.
const Art PICTURE = {
    "                ", "                ", "                ", "################",
    "#              #", "#          ##  #", "#         #..# #", "#          ##  #",
    "#   #          #", "#  #+#         #", "# #+++#  #     #", "##+++++##+#    #",
    "#++++++++++#   #", "#+++++++++++#  #", "#++++++++++++# #", "################",
    "                ", "                ", "                ", "                ",
};

// A bound book with its spine at the left.
const Art BOOK = {
    "                ", "  ############  ", "  #+.........#  ", "  #+.........#  ",
    "  #+.#######.#  ", "  #+.........#  ", "  #+..#####..#  ", "  #+.........#  ",
    "  #+.........#  ", "  #+.........#  ", "  #+.........#  ", "  #+.........#  ",
    "  #+.........#  ", "  #+.........#  ", "  #+.........#  ", "  #+.........#  ",
    "  ############  ", "  #+        #   ", "   #########    ", "                ",
};

// A globe, for web pages.
const Art GLOBE = {
    "                ", "                ", "     ######     ", "   ##. #  .##   ",
    "  #.  #  #  .#  ", " #.  #    #  .# ", " #  #      #  # ", "################",
    "#   #      #   #", "#   #      #   #", "#   #      #   #", "################",
    " #  #      #  # ", " #.  #    #  .# ", "  #.  #  #  .#  ", "   ##. #  .##   ",
    "     ######     ", "                ", "                ", "                ",
};

// The icon names of the shipped "extensions.cfg" and of the built-in
// folder and album entries. ICON_TXT is left to the file icon, a page of text.
const struct {
    const char *name;
    const Art *art;
} ICONS[] = {
    {"ICON_FOLDER", &FOLDER}, {"ICON_PHOTO", &ALBUM}, {"ICON_JPG", &PICTURE}, {"ICON_FB2", &BOOK},
    {"ICON_EPUB", &BOOK},     {"ICON_MOBI", &BOOK},   {"ICON_PRC", &BOOK},    {"ICON_HTML", &GLOBE},
};

int level(char c) {
    switch (c) {
    case '#': return 0;
    case '+': return 1;
    case '.': return 2;
    default: return 3;
    }
}

} // namespace

Bitmap *lx_builtin_icon(const char *name) {
    if (!name)
        return nullptr;
    for (const auto &icon : ICONS) {
        if (strcasecmp(icon.name, name) != 0)
            continue;
        Bitmap *b = NewBitmap(W, H);
        if (!b)
            return nullptr;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                unsigned char &px = b->data[y * b->scanline + x / 4];
                int shift = (3 - x % 4) * 2;
                px = (unsigned char)((px & ~(3 << shift)) | level((*icon.art)[y][x]) << shift);
            }
        return b;
    }
    return nullptr;
}
