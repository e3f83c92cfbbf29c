// bookinfo.cpp: GetBookInfo of an FB2 book inside a zip archive, against
// reading the same bytes of the same archive with minizip alone.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "hw.h"
#include "lx_inside.h"

namespace {

// A device root of its own with the book's file type and the zipped book:
// a description of a few kilobytes and a long body.
struct ZippedBook {
    std::string root, host;
    size_t bytes_read =
        0; // what GetBookInfo reads of the book: whole pieces up to the description's end
    ZippedBook() {
        char templ[] = "/tmp/lorvex-bench-book-XXXXXX";
        if (!mkdtemp(templ))
            abort();
        root = templ;
        for (const char *d : {"/ebrmain", "/ebrmain/config", "/mnt", "/mnt/ext1"})
            mkdir((root + d).c_str(), 0777);
        FILE *cfg = fopen((root + "/ebrmain/config/extensions.cfg").c_str(), "w");
        fputs("fb2:FB2 book:1:reader.app:ICON_FB2\n", cfg);
        fclose(cfg);
        std::string fb2 =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook><description><title-info>";
        for (int i = 0; i < 5; i++)
            fb2 += "<genre>genre" + std::to_string(i) + "</genre>";
        fb2 += "<author><first-name>Anna</first-name><last-name>Berg</last-name></author>"
               "<book-title>A Long Winter</book-title><annotation>";
        for (int i = 0; i < 60; i++)
            fb2 += "<p>The snow came early that year and stayed until spring.</p>";
        fb2 += "</annotation><sequence name=\"Seasons\" "
               "number=\"2\"/></title-info></description><body>";
        size_t end = fb2.find("</description>") + strlen("</description>");
        bytes_read = (end + 1023) / 1024 * 1024;
        for (int i = 0; i < 20000; i++)
            fb2 += "<p>Line " + std::to_string(i) +
                   " of the story, where nothing much happens.</p>";
        fb2 += "</body></FictionBook>";
        host = root + "/mnt/ext1/winter.fb2.zip";
        zipFile zf = zipOpen64(host.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info = {};
        zipOpenNewFileInZip(zf, "winter.fb2", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zf, fb2.data(), unsigned(fb2.size()));
        zipCloseFileInZip(zf);
        zipClose(zf, nullptr);
        hw_set_device_root(root.c_str());
    }
    ~ZippedBook() {
        unlink(host.c_str());
        unlink((root + "/ebrmain/config/extensions.cfg").c_str());
        for (const char *d : {"/mnt/ext1", "/mnt", "/ebrmain/config", "/ebrmain", ""})
            rmdir((root + d).c_str());
    }
};

ZippedBook &book() {
    static ZippedBook b;
    return b;
}

void BM_GetBookInfoZippedFb2(benchmark::State &state) {
    book();
    for (auto _ : state) {
        BookDetails *bi = GetBookInfo("/mnt/ext1/winter.fb2.zip");
        if (!bi->author) {
            state.SkipWithError("the book was not read");
            break;
        }
        benchmark::DoNotOptimize(bi->title);
    }
}

// Open the archive, find the entry, read the same bytes in 1024-byte pieces.
void BM_MinizipRead(benchmark::State &state) {
    ZippedBook &b = book();
    char piece[1024];
    for (auto _ : state) {
        unzFile zf = unzOpen64(b.host.c_str());
        if (!zf || unzLocateFile(zf, "winter.fb2", 2) != UNZ_OK ||
            unzOpenCurrentFile(zf) != UNZ_OK) {
            state.SkipWithError("minizip failed");
            break;
        }
        for (size_t done = 0; done < b.bytes_read;) {
            int got = unzReadCurrentFile(zf, piece, sizeof piece);
            if (got <= 0)
                break;
            done += size_t(got);
        }
        benchmark::DoNotOptimize(piece[0]);
        unzCloseCurrentFile(zf);
        unzClose(zf);
    }
}

} // namespace

BENCHMARK(BM_GetBookInfoZippedFb2);
BENCHMARK(BM_MinizipRead);
BENCHMARK_MAIN();
