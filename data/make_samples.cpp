// make_samples.cpp: writes the emulated reader's sample books into a device
// root: one book of each format the runtime reads (text, HTML, FB2 with a
// drawn cover, FB2 in a zip, EPUB, Mobipocket) and a last-open list naming
// them. Every byte comes from the text and numbers below.
//   make_samples <device root>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <jpeglib.h>
#include <minizip/zip.h>

#include <string>
#include <vector>

namespace {

// Builds each sample book in memory as a byte string or a list of zip entries, then hands it to
// one of two writers that touch the disk only when the bytes differ. main sets the global root
// first, because both writers turn device paths into host paths through it. The builders are pure
// functions of their arguments and use fixed times and identifiers, so a second run yields the
// same bytes and the comparison can succeed. A failed write is remembered while the remaining
// samples are still attempted.
const char BOOKS[] = "/mnt/ext1/books";

// ---- The texts -------------------------------------------------------

// clang-format off
const char *const LIGHTHOUSE[] = {
    "The Keeper of Gull Point",
    "",
    "Every evening at a quarter past six, Ansel Brook climbed the hundred and twelve steps of the "
    "lighthouse at Gull Point and wound the clock that turned the lamp. He had done it for thirty "
    "one years, and in all that time the clock had never once been late.",
    "",
    "The village below called him the slowest man on the coast. He walked to the harbour as if "
    "the road might change its mind, he read the paper from the last page to the first, and he "
    "answered letters a season after they arrived. But the lamp turned on time, and the boats "
    "came home.",
    "",
    "One winter a girl named Ilse came to stay with her aunt at the bakery. She was eleven and "
    "she was in a hurry about everything. She ran up the steps two at a time, she ate her bread "
    "before it cooled, and she asked Ansel why he wound the clock so slowly when he could do it "
    "in half the time.",
    "",
    "\"Because the clock listens,\" Ansel said. \"If you hurry it, it hurries back. Then one "
    "night it runs down an hour early, and somebody out on the water is looking for a light that "
    "is not there.\"",
    "",
    "Ilse did not believe a word of it. Clocks were brass and springs, and springs did not "
    "listen. But she came back the next evening, and the one after that, and by the end of the "
    "month she could tell the sound of a spring wound well from one wound in a hurry.",
    "",
    "In March a storm came in from the west, the kind the old fishermen named after their "
    "grandmothers. The wind pulled slates from the bakery roof and the sea climbed the harbour "
    "wall. At six o'clock Ansel was down in the village helping to tie up the boats, and at ten "
    "past six he slipped on the wet stones and could not stand.",
    "",
    "It was Ilse who ran the road to the point, Ilse who climbed the hundred and twelve steps, "
    "one at a time because the tower swayed. She found the key on its nail and fitted it to the "
    "clock, and then, because she remembered, she wound it slowly: a turn, a breath, a turn.",
    "",
    "The lamp turned at a quarter past six. Out beyond the rocks, three boats that had lost the "
    "coast in the rain saw it and came home.",
    "",
    "Ansel's ankle mended by the summer. He still wound the clock every evening, but now there "
    "were two sets of footsteps on the stairs, and the second set had learned, at last, to take "
    "them one at a time.",
    "",
    "",
    "The tide table of Gull Point, as Ansel kept it",
    "",
};

// Here an entry is a whole paragraph, with no empty strings for blank lines as in the array above;
// the format builders add the tags or separators. Adjacent literals merge into one entry until a
// comma, so a comma added or lost inside a paragraph changes the number of paragraphs.
const char *const HARBOUR_PARAGRAPHS[] = {
    "The ferry to Skellan left at seven, and Noor was on the quay at half past five with a "
    "suitcase, a map and a jar of her grandmother's plum jam wrapped in a scarf.",
    "She had never been to the islands. Her grandmother had been born there, in a house with a "
    "blue door that looked out over the harbour, and had left it at nineteen and never gone back.",
    "\"Find the door,\" her grandmother had said, near the end. \"Tell it I'm sorry I stayed away "
    "so long.\"",
    "The harbour at Skellan was smaller than the photographs, and every door was blue.",
};

const char *const ORCHARD_PARAGRAPHS[] = {
    "Above the village of Vell the hillside was given over to apple trees, forty rows of them, "
    "planted by a man nobody alive remembered.",
    "Each autumn the families of Vell climbed the hill with baskets and ladders, and each autumn "
    "the oldest tree, at the top of the last row, gave exactly one apple.",
    "Nobody picked it. It was the orchard's own, people said, and it hung there until the first "
    "snow, red as a lantern, and then one morning it was gone.",
    "The year Petra turned twelve, she decided to find out where it went.",
};

const char *const RIVER_PARAGRAPHS[] = {
    "The river below the mill ran so slowly that the children of the town raced leaves on it "
    "and called a race a day long.",
    "Tomas built a raft from six barrel staves and a door, and on the first warm day of June "
    "he pushed off from the mill steps to see where the slow river went.",
    "It went, it turned out, almost nowhere, and that took all summer.",
};

const char *const CANAL_PARAGRAPHS[] = {
    "Lock keeper Hedda Voss knew every boat on the canal by the sound of its engine.",
    "So when a boat came through at midnight with no engine at all, only the creak of oars and "
    "a lantern at the bow, she put on her coat and went down to the gates.",
    "The boat was full of clocks, every one of them stopped at ten to twelve.",
};

const char *const GARDEN_PARAGRAPHS[] = {
    "The glass garden stood at the end of Linden Street, behind a wall nobody could see over.",
    "Inside, under panes clouded with age, grew plants that had no names in any book: ferns "
    "that folded at a footstep, vines that leaned towards music, and one tall white flower that "
    "opened only when somebody told it the truth.",
    "Mr Okafor, who kept the garden, said he had heard it open four times in forty years.",
};
// clang-format on

template <size_t N> std::vector<std::string> lines(const char *const (&t)[N]) {
    // N is deduced from the array itself, so adding or removing a paragraph needs no count to be
    // updated.
    return std::vector<std::string>(t, t + N);
}

// Puts sep between the parts but not after the last, so callers add their own final newline. An
// empty list gives an empty string.
std::string join(const std::vector<std::string> &v, const std::string &sep) {
    std::string s;
    for (size_t i = 0; i < v.size(); i++)
        s += (i ? sep : "") + v[i];
    return s;
}

// Ansel's tide table: a month of high and low waters, made from the
// numbers of a simple tide (12 h 25 min between high waters).
std::string tide_table() {
    std::string s;
    // Minutes since midnight of the first high water, 05:12 on day 1. It grows past one day during
    // the month, and the remainders below bring each printed time back into 00:00 to 23:59.
    int minutes = 5 * 60 + 12;
    for (int day = 1; day <= 30; day++) {
        int high1 = minutes % (24 * 60), low1 = (minutes + 372) % (24 * 60);
        // 745 minutes is the 12 h 25 min between high waters, and 372 above is about half of it.
        // Day 1 gives high 05:12, low 11:24 and high 17:37. On day 9 the second high is 712 + 745
        // = 1457, which wraps to 00:17 and is still printed in that day's row.
        int high2 = (minutes + 745) % (24 * 60);
        // The height swings between 3.3 and 5.1 m, with a full cycle every 14.8 days.
        double height = 4.2 + 0.9 * cos(day * 2 * M_PI / 14.8);
        char line[120];
        snprintf(line, sizeof line,
                 "March %2d   high %02d:%02d   low %02d:%02d   high %02d:%02d   %.1f m\n", day,
                 high1 / 60, high1 % 60, low1 / 60, low1 % 60, high2 / 60, high2 % 60, height);
        s += line;
        // Two tides are 1490 minutes, 50 more than a day, so the next day's first high water comes
        // 50 minutes later.
        minutes += 50;
    }
    return s;
}

// The text is inserted without escaping, so paragraphs must not contain an ampersand or a
// less-than sign. Quotes and apostrophes are fine between tags.
std::string xml_paragraphs(const std::vector<std::string> &v, const char *tag) {
    std::string s;
    for (const std::string &p : v)
        s += std::string("<") + tag + ">" + p + "</" + tag + ">\n";
    return s;
}

// ---- The cover -------------------------------------------------------

// An orchard on a hill under a low sun, 300 x 400 grey pixels.
std::vector<unsigned char> draw_cover(int w, int h) {
    // One byte per pixel, row after row without padding, so pixel (x, y) is at y * w + x.
    // encode_jpeg relies on this layout.
    std::vector<unsigned char> px(w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int v = 235 - y * 70 / h; // the sky darkens towards the hill
            // The sun is a disc of radius 38 around (210, 110) with a dimmer ring out to 46. The
            // hill is tested afterwards and would cover it wherever they met.
            double sun = hypot(x - 210.0, y - 110.0);
            if (sun < 38)
                v = 252;
            else if (sun < 46)
                v = 220;
            // The hill's edge waves between y = 230 and y = 290. Below it the grey starts at 120
            // and loses one step every 5 pixels.
            double hill = 260 + 30 * sin(x / 60.0);
            if (y > hill)
                v = 120 - (int)((y - hill) / 5);
            px[y * w + x] = (unsigned char)(v < 0 ? 0 : v);
        }
    // Three rows of trees: a trunk and a round crown each.
    for (int row = 0; row < 3; row++)
        for (int i = 0; i < 5; i++) {
            // Later rows stand lower, are larger and shift right by 15, and they are drawn last so
            // that nearer trees cover farther ones. Row 0 has its base at 300 and radius 16; row 2
            // has 370 and 24.
            int cx = 30 + i * 60 + row * 15, base = 300 + row * 35, r = 16 + row * 4;
            for (int y = base - 3 * r; y < base; y++)
                for (int x = cx - r; x <= cx + r; x++) {
                    // Crowns can cross the picture's edge: the last tree of row 2 is centred at x
                    // = 300, so its right half lies outside a 300-pixel row. Without this test
                    // those pixels would land at the start of the next row.
                    if (x < 0 || x >= w || y < 0 || y >= h)
                        continue;
                    // The trunk reaches 4 pixels into the crown, whose bottom is at base - r, so
                    // no gap shows between them. The crown is tested first below and wins where
                    // they overlap.
                    bool trunk = abs(x - cx) <= 2 + row && y > base - r - 4;
                    bool crown = hypot(x - cx, y - (base - 2 * r)) < r;
                    if (crown)
                        px[y * w + x] = (unsigned char)(60 - row * 15);
                    else if (trunk)
                        px[y * w + x] = 30;
                }
        }
    return px;
}

// Compresses w x h grey bytes to a JPEG in memory. The standard libjpeg error handler ends the
// program on a fatal error, so there is no failure value to check.
std::string encode_jpeg(const std::vector<unsigned char> &px, int w, int h) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates the output itself and may replace it as it grows. out
    // and size are final only after jpeg_finish_compress, and the buffer is then this function's
    // to free.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so the colour space is set before this call and the
    // quality after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg's row type is not const, hence the cast; the compressor only reads the pixels.
        // next_scanline advances as rows are accepted, which ends the loop.
        JSAMPROW row = const_cast<unsigned char *>(&px[c.next_scanline * w]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string s((const char *)out, size);
    free(out);
    return s;
}

// Packs three bytes at a time into 24 bits and writes them as four 6-bit characters, with '=' in
// place of bytes the input lacks. The single byte "M" (0x4D) gives the indexes 19 and 16, hence
// "TQ==".
std::string base64(const std::string &data) {
    static const char A[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (size_t i = 0; i < data.size(); i += 3) {
        // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over
        // the other bits of the group.
        unsigned v = (unsigned char)data[i] << 16;
        if (i + 1 < data.size())
            v |= (unsigned char)data[i + 1] << 8;
        if (i + 2 < data.size())
            v |= (unsigned char)data[i + 2];
        s += A[v >> 18 & 63];
        s += A[v >> 12 & 63];
        s += i + 1 < data.size() ? A[v >> 6 & 63] : '=';
        s += i + 2 < data.size() ? A[v & 63] : '=';
        // i moves in steps of 3, so it leaves remainder 54 on every 19th group, which breaks the
        // lines after 76 characters. A shorter last line gets no newline.
        if (i % 57 == 54)
            s += '\n';
    }
    return s;
}

// ---- The formats -----------------------------------------------------

std::string fb2(const std::string &title, const std::string &first, const std::string &last,
                const std::string &series, int number, const std::vector<std::string> &text,
                const std::string &cover_jpeg) {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                    "xmlns:l=\"http://www.w3.org/1999/xlink\">\n<description>\n<title-info>\n"
                    "<genre>prose_contemporary</genre>\n<genre>children</genre>\n";
    s += "<author><first-name>" + first + "</first-name><last-name>" + last +
         "</last-name></author>\n";
    s += "<book-title>" + title + "</book-title>\n";
    // An empty cover_jpeg means a book without a cover. This link and the binary element at the
    // end must appear together, joined by the id cover.jpg.
    if (!cover_jpeg.empty())
        s += "<coverpage><image l:href=\"#cover.jpg\"/></coverpage>\n";
    s += "<lang>en</lang>\n<sequence name=\"" + series + "\" number=\"" + std::to_string(number) +
         "\"/>\n";
    s += "</title-info>\n</description>\n<body>\n<title><p>" + title + "</p></title>\n<section>\n";
    s += xml_paragraphs(text, "p");
    s += "</section>\n</body>\n";
    if (!cover_jpeg.empty())
        s += "<binary id=\"cover.jpg\" content-type=\"image/jpeg\">\n" + base64(cover_jpeg) +
             "</binary>\n";
    s += "</FictionBook>\n";
    return s;
}

// Title, author and paragraphs go in as they are, so they must be valid markup text, and the
// author must contain no double quote because it also fills an attribute.
std::string html(const std::string &title, const std::string &author,
                 const std::vector<std::string> &text) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
           "<meta name=\"author\" content=\"" +
           author + "\">\n<title>" + title + "</title>\n</head>\n<body>\n<h1>" + title +
           "</h1>\n<p><i>" + author + "</i></p>\n" + xml_paragraphs(text, "p") +
           "</body>\n</html>\n";
}

// One file inside an archive: its path there, its whole content, and whether it is stored as is
// (true) or deflated.
struct ZipEntry {
    std::string name, data;
    bool stored;
};

// Creates the archive at path, replacing any file there. Entries keep the order of the vector,
// which matters for EPUB.
bool write_zip(const std::string &path, const std::vector<ZipEntry> &entries) {
    zipFile z = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    bool ok = true;
    for (const ZipEntry &e : entries) {
        zip_fileinfo info;
        memset(&info, 0, sizeof info);
        // A fixed timestamp in place of the current time keeps the archive's bytes the same from
        // run to run; put_zip's comparison depends on that. Months count from 0 here.
        info.tmz_date.tm_year = 2026;
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        // Once a step fails, ok short-circuits the remaining minizip calls, so nothing is written
        // into an entry that did not open.
        ok = ok && zipOpenNewFileInZip(z, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : 9) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(z, e.data.data(), (unsigned)e.data.size()) == ZIP_OK;
        ok = ok && zipCloseFileInZip(z) == ZIP_OK;
    }
    // zipClose stands on the left so that it runs even after a failure and releases the handle.
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

// Lays out the book as container.xml, which points to the package file, which lists a title page
// and a text page and puts them in reading order. The href values are relative to the OPS folder
// of the package file.
std::vector<ZipEntry> epub(const std::string &title, const std::string &author,
                           const std::vector<std::string> &text) {
    std::string xhtml_head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><title>" +
                             title + "</title></head>\n<body>\n";
    // EPUB requires the mimetype entry to come first and uncompressed, so that its text sits at a
    // known place in the file. Keep it at the head of this list with stored set to true.
    return {
        {"mimetype", "application/epub+zip", true},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles><rootfile "
         "full-path=\"OPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/></rootfiles>\n"
         "</container>\n",
         false},
        {"OPS/content.opf",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package "
         "xmlns=\"http://www.idpf.org/2007/opf\" "
         "version=\"2.0\" unique-identifier=\"id\">\n<metadata "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:title>" +
             title + "</dc:title><dc:creator>" + author +
             "</dc:creator><dc:language>en</dc:language><dc:identifier "
             "id=\"id\">vantrel-sample-river</dc:identifier>"
             "</metadata>\n<manifest><item id=\"title\" href=\"title.xml\" "
             "media-type=\"application/xhtml+xml\"/>"
             "<item id=\"text\" href=\"text.xml\" "
             "media-type=\"application/xhtml+xml\"/></manifest>\n"
             "<spine><itemref idref=\"title\"/><itemref idref=\"text\"/></spine>\n</package>\n",
         false},
        {"OPS/title.xml",
         xhtml_head + "<div class=\"texttitle\">" + title + "</div>\n<div class=\"textauthor\">" +
             author + "</div>\n</body>\n</html>\n",
         false},
        {"OPS/text.xml", xhtml_head + xml_paragraphs(text, "p") + "</body>\n</html>\n", false},
    };
}

// Overwrites two bytes in place, high byte first as PalmDB files need. The string must already
// reach at + 2, and bits above the low 16 are dropped.
void put16(std::string &s, size_t at, unsigned v) {
    s[at] = (char)(v >> 8);
    s[at + 1] = (char)v;
}
void put32(std::string &s, size_t at, unsigned v) {
    put16(s, at, v >> 16);
    put16(s, at + 2, v & 0xffff);
}
// The appending counterpart of put32: 65001 (0xFDE9) becomes the bytes 00 00 FD E9.
std::string be32(unsigned v) {
    std::string s(4, 0);
    put32(s, 0, v);
    return s;
}

// A Mobipocket book: a PalmDB of a header record (PalmDOC header, MOBI
// header, EXTH with the author, the full title) and uncompressed text
// records.
std::string mobi(const std::string &dbname, const std::string &title, const std::string &author,
                 const std::string &text) {
    const unsigned RECORD_TEXT = 4096;
    // Holds only the text at first. The header record is inserted in front later, because its
    // fields need the text record count and the size of the EXTH block.
    std::vector<std::string> records;
    for (size_t at = 0; at < text.size(); at += RECORD_TEXT)
        records.push_back(text.substr(at, RECORD_TEXT));
    unsigned text_records = (unsigned)records.size();

    std::string exth_records;
    // A record's length counts its own 8 bytes of type and length: the 11-letter author "Hedda
    // Marsh" gives 19.
    exth_records += be32(100) + be32(8 + (unsigned)author.size()) + author;
    exth_records += be32(503) + be32(8 + (unsigned)title.size()) + title; // updated title
    // 12 covers the EXTH mark, the length and the record count. The count of 2 must match the
    // records appended above.
    std::string exth = "EXTH" + be32(12 + (unsigned)exth_records.size()) + be32(2) + exth_records;
    while (exth.size() % 4)
        exth += '\0';
    // Writes the length again so that it includes the padding. The sample's records take 19 + 29
    // bytes, so the block is 60 bytes and needs no padding.
    put32(exth, 4, (unsigned)exth.size());

    // 16 bytes of PalmDOC header, then 232 of MOBI header. Offsets below count from the start of
    // the record, so MOBI fields sit 16 further on than within their own header. Fields not set
    // stay zero.
    std::string header(16 + 232, '\0');
    put16(header, 0, 1); // no compression
    put32(header, 4, (unsigned)text.size());
    put16(header, 8, (unsigned)text_records);
    put16(header, 10, RECORD_TEXT);
    std::string mobi_header = "MOBI";
    header.replace(16, 4, mobi_header);
    put32(header, 20, 232);        // MOBI header length
    put32(header, 24, 2);          // a book
    put32(header, 28, 65001);      // UTF-8
    put32(header, 32, 0x56414e54); // unique id
    put32(header, 36, 6);          // file version
    for (size_t at = 40; at < 80; at += 4)
        put32(header, at, 0xffffffff);                          // no index records
    // Record 0 is the header and the text fills records 1 to text_records, so this is the index of
    // the closing record.
    put32(header, 80, text_records + 1);                        // first non-book record
    // The title follows the EXTH block directly, in the order they are appended below; for the
    // sample that is 248 + 60 = 308.
    put32(header, 84, (unsigned)(header.size() + exth.size())); // full title offset
    put32(header, 88, (unsigned)title.size());
    put32(header, 92, 9);           // English
    put32(header, 104, 6);          // minimum reader version
    put32(header, 108, 0xffffffff); // no images
    put32(header, 128, 0x40);       // an EXTH block follows
    put32(header, 168, 0xffffffff); // no DRM
    put16(header, 194, 1);          // the first and last text records
    put16(header, 196, text_records);
    header += exth + title;
    // Adds one to four zeros, never none, so the title is always followed by a zero byte and the
    // record ends on a multiple of 4. The sample's 329 bytes get three.
    header.append(4 - header.size() % 4, '\0');
    records.insert(records.begin(), header);
    records.push_back(std::string("\xe9\x8e\x0d\x0a", 4)); // end of the book

    unsigned n = (unsigned)records.size();
    std::string db(78, '\0');
    // At most 31 bytes of the name are copied, so the 32nd byte of the field stays zero and ends
    // it. Source and target lengths are equal, which keeps the header at 78 bytes.
    db.replace(0, dbname.size() < 31 ? dbname.size() : 31, dbname.substr(0, 31));
    put32(db, 36, 0x6b8e4a00); // created, modified: fixed times keep the file reproducible
    put32(db, 40, 0x6b8e4a00);
    db.replace(60, 8, "BOOKMOBI");
    put32(db, 68, n); // unique id seed
    put16(db, 76, n);
    // The first record starts after the 78-byte header, 8 bytes per table entry and the 2 zero
    // bytes appended after the table. With three records that is 104. Offsets, entries and records
    // must all follow the same order.
    unsigned offset = 78 + 8 * n + 2;
    for (unsigned i = 0; i < n; i++) {
        db += be32(offset);
        // The top byte of this word holds the attributes and the lower three the id, so small even
        // numbers leave the attributes at 0.
        db += be32(2 * i); // attributes 0, unique id
        offset += (unsigned)records[i].size();
    }
    db.append(2, '\0');
    for (const std::string &r : records)
        db += r;
    return db;
}

// ---- Writing ---------------------------------------------------------

std::string root;

// No separator is added, so device paths must begin with a slash.
std::string host(const std::string &device_path) { return root + device_path; }

// Every folder above a file, the root's own included (a fresh build has
// none yet).
void make_folders(const std::string &path) {
    for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; at++)
        mkdir(path.substr(0, at).c_str(), 0777);
}

// A file that cannot be opened reads as empty, so callers that must tell the two apart check for
// existence themselves.
std::string read_file(const std::string &path) {
    std::string s;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

// Writes a file unless it already holds exactly this content (so the
// build leaves unchanged samples and their times alone).
bool put(const std::string &device_path, const std::string &content) {
    std::string path = host(device_path);
    make_folders(path);
    struct stat st;
    // stat separates a missing file from an empty one, and comparing sizes first avoids reading a
    // file that must differ.
    if (stat(path.c_str(), &st) == 0 && (size_t)st.st_size == content.size() &&
        read_file(path) == content)
        return true;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(content.data(), 1, content.size(), f) == content.size();
    // The file is closed whatever fwrite returned, and fclose counts too because buffered data may
    // fail only then.
    return fclose(f) == 0 && ok;
}

// The same for an archive, written beside the old one and compared.
bool put_zip(const std::string &device_path, const std::vector<ZipEntry> &entries) {
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the old archive in one step.
    std::string path = host(device_path), tmp = path + ".new";
    make_folders(path);
    if (!write_zip(tmp, entries)) {
        remove(tmp.c_str());
        return false;
    }
    // A missing old archive reads as empty and a finished zip never is, so the first run goes on
    // to the rename.
    if (read_file(tmp) == read_file(path))
        return remove(tmp.c_str()) == 0;
    return rename(tmp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_samples <device root>\n");
        return 2;
    }
    root = argv[1];
    const std::string books = BOOKS;
    bool ok = true;

    std::vector<std::string> keeper = lines(LIGHTHOUSE);
    // The call stands left of && ok here and below, so a sample is written even if an earlier one
    // failed. The array ends with an empty string, so the added newline leaves a blank line before
    // the table.
    ok = put(books + "/lighthouse.txt", join(keeper, "\n") + "\n" + tide_table()) && ok;

    ok = put(books + "/glass_garden.html",
             html("In the Glass Garden", "Adaeze Okafor", lines(GARDEN_PARAGRAPHS))) &&
         ok;

    std::vector<unsigned char> cover = draw_cover(300, 400);
    ok = put(books + "/orchard.fb2",
             fb2("The Orchard at Vell", "Maren", "Holloway", "Vell Stories", 1,
                 lines(ORCHARD_PARAGRAPHS), encode_jpeg(cover, 300, 400))) &&
         ok;

    // The empty last argument makes this the FB2 sample without a cover.
    ok = put_zip(books + "/harbour.fb2.zip",
                 {{"harbour.fb2",
                   fb2("The Blue Doors of Skellan", "Noor", "Lindqvist", "Island Stories", 2,
                       lines(HARBOUR_PARAGRAPHS), ""),
                   false}}) &&
         ok;
    ok = put_zip(books + "/slow_river.epub",
                 epub("Down the Slow River", "Tobias Wren", lines(RIVER_PARAGRAPHS))) &&
         ok;

    ok = put(books + "/midnight_canal.mobi",
             mobi("Midnight_on_the_Canal", "Midnight on the Canal", "Hedda Marsh",
                  join(lines(CANAL_PARAGRAPHS), "\n\n") + "\n")) &&
         ok;

    // The last-open list names the samples, so the list can be tried at
    // once; a list the user already has is kept.
    const std::string list = "/mnt/ext1/system/state/lastopen.txt";
    struct stat st;
    // Any existing list is left alone, even an empty one; put alone would overwrite it.
    if (stat(host(list).c_str(), &st) != 0) {
        std::string names;
        for (const char *b : {"orchard.fb2", "lighthouse.txt", "harbour.fb2.zip", "slow_river.epub",
                              "midnight_canal.mobi", "glass_garden.html"})
            names += books + "/" + b + "\n";
        ok = put(list, names) && ok;
    }
    if (!ok)
        fprintf(stderr, "make_samples: cannot write the samples under %s\n", root.c_str());
    return ok ? 0 : 1;
}
