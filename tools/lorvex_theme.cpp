// lorvex_theme.cpp: builds theme files (.qvt) from a settings text and a
// folder of images and fonts, and lists or extracts existing ones.
#include "lorvex.h"
#include "lx_pixels.h"
#include "lx_theme_format.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs one command per call and reports success through the exit status. Packing gathers the
// settings and resource files in memory, feeds them to a ThemeBuilder and writes the output only
// if no step has failed. Listing and extracting share one path: walk() loads the theme,
// theme_walk() hands entries to visit(), and a Walk record carries the target folder in and the
// failure flag out. Images travel as Bitmap memory in both directions, so the size computed in
// pack() and the layout read by bmp_of() must agree.
const char USAGE[] =
    "usage: lorvex_theme pack THEME.qvt SETTINGS.txt [FOLDER]\n"
    "       lorvex_theme list THEME.qvt\n"
    "       lorvex_theme extract THEME.qvt FOLDER\n"
    "\n"
    "pack     writes THEME.qvt from the key=value text SETTINGS.txt and the files of\n"
    "         FOLDER: NAME.bmp (4 or 8 bits per pixel; the colour red 128, green 128,\n"
    "         blue 64 is transparent) becomes the image NAME, NAME.ttf the font NAME,\n"
    "         NAME.bin the raw resource NAME. \"^NAME\" is the landscape variant of\n"
    "         NAME, \"NAME:4\" its variant for panels with 16 greys.\n"
    "list     shows the settings size and each resource with its kind and sizes.\n"
    "extract  writes settings.txt and every resource into FOLDER (images as BMP).\n";

bool read_file(const std::string &path, std::string *out) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out->clear();
    char buf[65536];
    size_t n;
    // fread returns 0 both at the end of the file and on an error, so only the ferror test after
    // the loop tells a complete read from a broken one.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool write_file(const std::string &path, const void *data, size_t len) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, len, f) == len;
    // fclose stands first in the && so that it runs even after a short write. Its result counts
    // because buffered bytes may reach the disk only here, and a full disk can show up this late.
    ok = fclose(f) == 0 && ok;
    return ok;
}

// Ignores case, so "LOGO.BMP" matches ".bmp". The strict > rejects a file called just ".bmp",
// which keeps the resource name non-empty once pack() cuts off the extension.
bool ends_with(const std::string &s, const char *ext) {
    size_t n = strlen(ext);
    return s.size() > n && strcasecmp(s.c_str() + s.size() - n, ext) == 0;
}

// Goes by the first four bytes, as a resource carries no file extension; the length test keeps
// memcmp inside shorter data.
bool is_font(const unsigned char *d, size_t len) {
    return len >= 4 && (memcmp(d, "\x00\x01\x00\x00", 4) == 0 || memcmp(d, "true", 4) == 0 ||
                        memcmp(d, "OTTO", 4) == 0 || memcmp(d, "ttcf", 4) == 0);
}

int pack(const char *out, const char *settings_path, const char *folder) {
    std::string settings;
    if (!read_file(settings_path, &settings)) {
        fprintf(stderr, "lorvex_theme: cannot read %s: %s\n", settings_path, strerror(errno));
        return 1;
    }
    std::vector<std::string> names;
    if (folder) {
        DIR *d = opendir(folder);
        if (!d) {
            fprintf(stderr, "lorvex_theme: cannot open %s: %s\n", folder, strerror(errno));
            return 1;
        }
        while (struct dirent *e = readdir(d))
            if (ends_with(e->d_name, ".bmp") || ends_with(e->d_name, ".ttf") ||
                ends_with(e->d_name, ".bin"))
                names.push_back(e->d_name);
        closedir(d);
        // readdir promises no order; sorting makes the order of adding depend on the names alone.
        std::sort(names.begin(), names.end());
    }
    ThemeBuilder *b = theme_builder_new(settings.data(), settings.size());
    int failed = !b;
    for (const std::string &file : names) {
        std::string path = std::string(folder) + "/" + file;
        // All three accepted extensions are four characters long, so "^home:4.bmp" gives
        // "^home:4", prefix and suffix kept.
        std::string name = file.substr(0, file.size() - 4);
        std::string data;
        if (ends_with(file, ".bmp")) {
            Bitmap *bm = LoadBitmap(path.c_str()); // says itself what is wrong with a file
            if (!bm) {
                // A bad file does not end the loop: the remaining ones are still tried and their
                // errors shown in the same run, while the flag prevents any output.
                failed = 1;
                continue;
            }
            // The resource is the Bitmap as it lies in memory: 8 bytes of header, the pixel rows,
            // then, if bit 0x8000 of depth is set, a mask of one bit per pixel with rows rounded
            // up to whole bytes. With width 10, height 4 and scanline 12 that is 8 + 48 + 4 * 2 =
            // 64 bytes.
            size_t size = 8 + (size_t)bm->height * bm->scanline;
            if (bm->depth & 0x8000)
                size += (size_t)bm->height * ((bm->width + 7) / 8);
            data.assign((const char *)bm, size);
            free(bm);
        } else if (!read_file(path, &data)) {
            fprintf(stderr, "lorvex_theme: cannot read %s: %s\n", path.c_str(), strerror(errno));
            failed = 1;
            continue;
        }
        if (!theme_builder_add(b, name.c_str(), data.data(), data.size())) {
            fprintf(stderr, "lorvex_theme: cannot add %s\n", path.c_str());
            failed = 1;
        }
    }
    size_t size = 0;
    unsigned char *file = theme_builder_finish(b, &size);
    if (failed || !file) {
        // Reached with or without a finished file; free accepts null.
        free(file);
        fprintf(stderr, "lorvex_theme: %s not written\n", out);
        return 1;
    }
    bool ok = write_file(out, file, size);
    free(file);
    if (!ok) {
        fprintf(stderr, "lorvex_theme: cannot write %s: %s\n", out, strerror(errno));
        return 1;
    }
    printf("%s: %zu resources, %zu bytes\n", out, names.size(), size);
    return 0;
}

// The grey of one pixel of a bitmap in 16 levels.
int grey16(const Bitmap *b, int x, int y) {
    // The low byte of depth is the bits per pixel, the mask flag being cut off. Dropping four bits
    // turns a grey of 200 into 12, which the palette in bmp_of() shows as 204.
    return lx_pixel_grey(b->data + (size_t)y * b->scanline, x, b->depth & 0xFF) >> 4;
}

// An 8-bit BMP of the picture: 16 greys, and the transparent colour where
// the mask leaves pixels out, so that packing it again gives the same image.
std::string bmp_of(const Bitmap *b) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
    const int w = b->width, h = b->height, stride = (w + 3) & ~3;
    const unsigned char *mask = b->data + (size_t)h * b->scanline;
    const size_t offset = 14 + 40 + 256 * 4;
    std::string f(offset + (size_t)stride * h, '\0');
    // Writes the low n bytes of v, lowest first, as BMP expects on any host. Header fields not set
    // below stay zero from the string's fill, which means no compression and a full palette of 256
    // entries.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            f[at + i] = (char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, (uint32_t)f.size(), 4);
    put(10, (uint32_t)offset, 4);
    put(14, 40, 4);
    put(18, (uint32_t)w, 4);
    put(22, (uint32_t)h, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    // Steps of 17 spread the 16 levels over the full range, from 0 to 15 * 17 = 255; the
    // multiplication copies the value into blue, green and red.
    for (int i = 0; i < 16; i++)
        put(54 + i * 4, (uint32_t)(17 * i) * 0x010101u, 4);
    put(54 + 16 * 4, 0x808040, 4); // blue 64, green 128, red 128
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The mask is read only if the flag is set. Its leftmost pixel is the highest bit: x =
            // 10 tests 0x20 in byte 1 of the row, and a set bit means drawn.
            bool drawn = !(b->depth & 0x8000) ||
                         (mask[(size_t)y * ((w + 7) / 8) + x / 8] & (0x80 >> (x % 8)));
            // BMP stores the bottom row first, hence h - 1 - y. Index 16 is the transparent
            // palette entry, just past the greys.
            f[offset + (size_t)(h - 1 - y) * stride + x] = (char)(drawn ? grey16(b, x, y) : 16);
        }
    return f;
}

struct Walk {
    const char *folder; // null: list only
    int failed;
};

// Handles one entry for both commands. A null name marks the settings, null data a damaged entry.
// Failures are noted in Walk and 0 is returned all the same.
int visit(const ThemeEntry *e, const unsigned char *data, void *user) {
    Walk *w = (Walk *)user;
    const char *name = e->name ? e->name : "(settings)";
    std::string kind = "damaged";
    if (data) {
        if (!e->name)
            kind = "text";
        else if (is_font(data, e->ulen))
            kind = "font";
        else if (theme_bitmap_size(data, e->ulen)) {
            const Bitmap *b = (const Bitmap *)data;
            char desc[64];
            snprintf(desc, sizeof desc, "image %dx%d, %d bits%s", b->width, b->height,
                     b->depth & 0xFF, b->depth & 0x8000 ? ", masked" : "");
            kind = desc;
        } else
            kind = "data";
    }
    if (!w->folder) {
        printf("%-32s %10u %10u  %s\n", name, e->ulen, e->clen, kind.c_str());
        return 0;
    }
    if (!data) {
        fprintf(stderr, "lorvex_theme: %s is damaged, not extracted\n", name);
        w->failed = 1;
        return 0;
    }
    if (e->name && (strchr(e->name, '/') || !strcmp(e->name, ".") || !strcmp(e->name, ".."))) {
        fprintf(stderr, "lorvex_theme: %s is no file name, not extracted\n", name);
        w->failed = 1;
        return 0;
    }
    std::string path = std::string(w->folder) + "/";
    bool ok;
    if (!e->name) {
        path += "settings.txt";
        ok = write_file(path, data, e->ulen);
    } else if (kind.compare(0, 5, "image") == 0) {
        path += std::string(e->name) + ".bmp";
        std::string bmp = bmp_of((const Bitmap *)data);
        ok = write_file(path, bmp.data(), bmp.size());
    } else {
        path += std::string(e->name) + (kind == "font" ? ".ttf" : ".bin");
        ok = write_file(path, data, e->ulen);
    }
    if (!ok) {
        fprintf(stderr, "lorvex_theme: cannot write %s: %s\n", path.c_str(), strerror(errno));
        w->failed = 1;
    }
    return 0;
}

int walk(const char *theme, const char *folder) {
    std::string file;
    if (!read_file(theme, &file)) {
        fprintf(stderr, "lorvex_theme: cannot read %s: %s\n", theme, strerror(errno));
        return 1;
    }
    // An existing folder makes mkdir fail, which is fine here: the files go into it.
    if (folder)
        mkdir(folder, 0777);
    Walk w = {folder, 0};
    if (!folder)
        printf("%-32s %10s %10s  %s\n", "name", "unpacked", "packed", "kind");
    if (!theme_walk((const unsigned char *)file.data(), file.size(), visit, &w)) {
        fprintf(stderr, "lorvex_theme: %s is not a theme file\n", theme);
        return 1;
    }
    return w.failed;
}

} // namespace

int main(int argc, char **argv) {
    // Paths on the command line are the host's own: the device root is the
    // host's root for this program.
    SetDeviceRoot("/");
    if (argc >= 4 && argc <= 5 && strcmp(argv[1], "pack") == 0)
        return pack(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 3 && strcmp(argv[1], "list") == 0)
        return walk(argv[2], nullptr);
    if (argc == 4 && strcmp(argv[1], "extract") == 0)
        return walk(argv[2], argv[3]);
    // Help that was asked for goes to stdout with status 0; a wrong command line gets the same
    // text on stderr with status 2, distinct from the 1 of a failed command.
    fputs(USAGE,
          argc == 2 && (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")) ? stdout : stderr);
    return argc == 2 && (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")) ? 0 : 2;
}
