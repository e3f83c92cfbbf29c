// book_fixture.h: small books made by the tests: zip archives (minizip),
// FB2 texts and PalmDB (MOBI) files laid out as the readers expect them.
#ifndef BOOK_FIXTURE_H
#define BOOK_FIXTURE_H

#include <string>
#include <utility>
#include <vector>

namespace lxtest {

// Writes a zip archive at a host path holding the entries in order, each
// with central_extra as its extra field in the central directory.
void write_zip(const std::string &host_path,
               const std::vector<std::pair<std::string, std::string>> &entries,
               const std::string &central_extra = "");
// An entry of head, that many zero bytes (written a piece at a time, so
// that an entry inflating to gigabytes never sits in memory) and tail.
struct ZipEntry {
    std::string name, head;
    size_t zeros;
    std::string tail;
};
void write_zip_entries(const std::string &host_path, const std::vector<ZipEntry> &entries,
                       const std::string &central_extra = "");

// An FB2 book's text: the description's inner XML and, when given, a cover
// image embedded in Base64 under the name cover.jpg.
std::string make_fb2(const std::string &description, const std::string &cover_jpeg = "",
                     const std::string &encoding = "utf-8");

std::string base64(const std::string &bytes);

struct MobiSpec {
    std::string db_name = "Sample_Book";
    std::string full_title = "The Full Title";
    std::vector<std::pair<unsigned, std::string>> exth; // type, data
    std::string image;                                  // the cover record's data; none when empty
    bool cover_exth = true; // with an image, an EXTH cover offset of 0 is added
    int text_records = 1;   // records between record 0 and the image
    unsigned codepage = 65001;
};

// A PalmDB "BOOKMOBI" file laid out as calibre lays it out: the record list
// (unique ids 0, 2, 4, ...), record 0 with its MOBI header, the EXTH
// records and the full title, text records, the image record (the first
// image record) and an end record.
std::string make_mobi(const MobiSpec &want);

// Offsets into files that make_mobi lays out, for tests that damage them.
struct MobiLayout {
    size_t record_list = 78; // 8 bytes per record
    size_t record0;          // record 0's offset
    size_t exth;             // the "EXTH" mark (right after the MOBI header)
    size_t image;            // the image record's offset (0 without one)
    int image_index;         // its index
};
MobiLayout mobi_layout(const MobiSpec &want);

void put_be32(std::string &s, size_t at, unsigned v);
void put_be16(std::string &s, size_t at, unsigned v);

} // namespace lxtest

#endif
