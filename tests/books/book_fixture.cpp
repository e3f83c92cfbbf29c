// book_fixture.cpp: small books made by the tests.
#include "book_fixture.h"

#include <stdexcept>

#include <minizip/zip.h>

namespace lxtest {

// Turns each pair into a ZipEntry with its content as the head, no zeros and an empty tail, so
// that plain archives and those with huge entries go through one writer.
void write_zip(const std::string &host_path,
               const std::vector<std::pair<std::string, std::string>> &entries,
               const std::string &central_extra) {
    std::vector<ZipEntry> parts;
    for (const auto &[name, content] : entries)
        parts.push_back({name, content, 0, ""});
    write_zip_entries(host_path, parts, central_extra);
}

// Throws a runtime_error when the archive can't be created or an entry can't be written. A file
// already at the path is replaced, as APPEND_STATUS_CREATE starts a new archive.
void write_zip_entries(const std::string &host_path, const std::vector<ZipEntry> &entries,
                       const std::string &central_extra) {
    zipFile zf = zipOpen64(host_path.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        throw std::runtime_error("cannot create " + host_path);
    const std::string zeros(1 << 20, '\0');
    for (const ZipEntry &e : entries) {
        zip_fileinfo info = {};
        // The null and 0 before central_extra leave the local header without an extra field. Long
        // runs of zeros shrink well at any level, so such entries take level 1, the fastest.
        bool ok = zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0,
                                      central_extra.empty() ? nullptr : central_extra.data(),
                                      unsigned(central_extra.size()), nullptr, Z_DEFLATED,
                                      e.zeros ? 1 : Z_DEFAULT_COMPRESSION) == ZIP_OK &&
                  zipWriteInFileInZip(zf, e.head.data(), unsigned(e.head.size())) == ZIP_OK;
        for (size_t left = e.zeros; ok && left > 0;) {
            size_t n = left < zeros.size() ? left : zeros.size();
            ok = zipWriteInFileInZip(zf, zeros.data(), unsigned(n)) == ZIP_OK;
            left -= n;
        }
        ok = ok && zipWriteInFileInZip(zf, e.tail.data(), unsigned(e.tail.size())) == ZIP_OK &&
             zipCloseFileInZip(zf) == ZIP_OK;
        if (!ok)
            throw std::runtime_error("cannot write " + e.name);
    }
    zipClose(zf, nullptr);
}

// Three bytes make 24 bits, read as four 6-bit indexes into abc: "ABC" is 0x414243, giving 16, 20,
// 9, 3, or "QUJD". A last group short of bytes is filled up with zero bits and "=": "A" alone
// gives "QQ==".
std::string base64(const std::string &bytes) {
    static const char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Without the cast a byte from 0x80 up could be sign-extended, and abc would be indexed
        // far outside its 64 letters.
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size())
            v |= (unsigned char)bytes[i + 1] << 8;
        if (i + 2 < bytes.size())
            v |= (unsigned char)bytes[i + 2];
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
        // A full line is 76 characters and its line end makes 77, so the remainder is 76 at sizes
        // 76, 153, 230 and so on.
        if (out.size() % 77 == 76)
            out += '\n';
    }
    return out;
}

// The encoding is only named in the XML declaration; the description's bytes are copied as they
// are, so the caller passes them in that encoding already.
std::string make_fb2(const std::string &description, const std::string &cover_jpeg,
                     const std::string &encoding) {
    std::string s = "<?xml version=\"1.0\" encoding=\"" + encoding +
                    "\"?>\n"
                    "<FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\">\n<description>\n" +
                    description;
    if (!cover_jpeg.empty())
        s += "<coverpage><image l:href=\"#cover.jpg\"/></coverpage>\n";
    s += "</description>\n<body><p>Once upon a time.</p></body>\n";
    if (!cover_jpeg.empty())
        s += "<binary id=\"cover.jpg\" content-type=\"image/jpeg\">" + base64(cover_jpeg) +
             "</binary>\n";
    s += "</FictionBook>\n";
    return s;
}

// Overwrites four bytes in place, the highest first, and does not grow the string: at + 3 must lie
// inside it. 232 becomes 00 00 00 E8.
void put_be32(std::string &s, size_t at, unsigned v) {
    for (int i = 0; i < 4; i++)
        s[at + i] = char(v >> (24 - 8 * i));
}
void put_be16(std::string &s, size_t at, unsigned v) {
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}

namespace {

// Record 0 as calibre writes it: the PalmDOC header, a 232-byte MOBI header
// (code page, first image record, full name's place, EXTH flag), the EXTH
// block, then the full name padded to four bytes.
std::string record0(const MobiSpec &want, int image_index) {
    std::string r(16 + 232, '\0');
    put_be16(r, 0, 1);                           // no compression
    put_be16(r, 8, unsigned(want.text_records)); // text records
    r.replace(16, 4, "MOBI");
    put_be32(r, 20, 232);
    put_be32(r, 28, want.codepage);
    // Index 0 means no image here, as record 0 is this header itself.
    put_be32(r, 108, image_index ? unsigned(image_index) : 0xFFFFFFFFu);
    put_be32(r, 128, 0x40); // an EXTH block follows
    auto exth_records = want.exth;
    if (!want.image.empty() && want.cover_exth)
        exth_records.push_back({201, std::string(4, '\0')});
    std::string records;
    for (const auto &[type, data] : exth_records) {
        std::string rec(8, '\0');
        put_be32(rec, 0, type);
        // The length counts the record's own 8-byte header, so four bytes of data give 12.
        put_be32(rec, 4, unsigned(8 + data.size()));
        records += rec + data;
    }
    std::string exth = "EXTH" + std::string(8, '\0');
    put_be32(exth, 4, unsigned(12 + records.size()));
    put_be32(exth, 8, unsigned(exth_records.size()));
    r += exth + records;
    while (r.size() % 4)
        r += '\0';
    put_be32(r, 84, unsigned(r.size()));
    put_be32(r, 88, unsigned(want.full_title.size()));
    // One to four zero bytes follow the title, so a zero ends it even when its length is a
    // multiple of four.
    r += want.full_title + std::string(4 - want.full_title.size() % 4, '\0');
    return r;
}

} // namespace

// make_mobi takes record 0's offset and the image index from here, so the record count and sizes
// must match what it writes. The default spec has three records: 78 + 24 + 2 puts record 0 at 104
// and its EXTH block at 104 + 248 = 352.
MobiLayout mobi_layout(const MobiSpec &want) {
    int count = 1 + want.text_records + (want.image.empty() ? 0 : 1) + 1;
    MobiLayout l;
    l.record0 = 78 + 8 * size_t(count) + 2;
    l.exth = l.record0 + 16 + 232;
    l.image_index = want.image.empty() ? 0 : 1 + want.text_records;
    size_t at = l.record0 + record0(want, l.image_index).size() + 64 * want.text_records;
    l.image = want.image.empty() ? 0 : at;
    return l;
}

std::string make_mobi(const MobiSpec &want) {
    MobiLayout l = mobi_layout(want);
    std::vector<std::string> records;
    records.push_back(record0(want, l.image_index));
    for (int i = 0; i < want.text_records; i++)
        records.push_back(std::string(64, char('a' + i % 26)));
    if (!want.image.empty())
        records.push_back(want.image);
    records.push_back(std::string("\xe9\x8e\r\n", 4)); // the end record
    int count = int(records.size());

    std::string s(78, '\0');
    // As many bytes are taken out as put in, so later offsets stay. The limit of 31 keeps a zero
    // at the end of the 32-byte name field.
    s.replace(0, std::min<size_t>(want.db_name.size(), 31), want.db_name.substr(0, 31));
    s.replace(60, 8, "BOOKMOBI");
    put_be32(s, 68, unsigned(2 * count - 1)); // the seed after unique ids 0, 2, 4, ...
    put_be16(s, 76, unsigned(count));
    size_t at = l.record0;
    std::string list;
    for (int i = 0; i < count; i++) {
        std::string entry(8, '\0');
        put_be32(entry, 0, unsigned(at));
        put_be32(entry, 4, unsigned(2 * i));
        list += entry;
        at += records[i].size();
    }
    s += list + std::string(2, '\0');
    for (const auto &r : records)
        s += r;
    return s;
}

} // namespace lxtest
