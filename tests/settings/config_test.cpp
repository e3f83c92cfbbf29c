// config_test.cpp: configuration files and the device settings.
#include "lx_test.h"
#include "write_faults.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Writes small files under the test root, opens them and checks what the readers return, then
// reads the file back as text after a save. Configuration files go through a Config that a test
// opens, changes, saves and closes itself, with defaults taken from an optional template. Device
// settings come from /etc/device.cfg through plain functions that load the file once, so it has to
// be written before the first read. Later tests make a save fail or kill it halfway and expect the
// old file whole, and the last one compares load times for two file sizes.
const char *const kPath = "/mnt/ext1/system/config/test.cfg";

class ConfigTest : public lxtest::RuntimeTest {
protected:
    // Takes the open hook out before the base class tears down, so that a hook set during a test
    // is not in force for whatever runs after it.
    void TearDown() override {
        lx_files_set_open_proc(nullptr);
        lxtest::RuntimeTest::TearDown();
    }
    // Replaces the file at kPath before opening it, so each call starts from exactly this content.
    // The caller closes the Config; a null templ means that there are no defaults.
    Config *open(const std::string &content, const ConfigEditorItem *templ = nullptr) {
        root().write(kPath, content);
        return OpenConfig(kPath, templ);
    }
};

TEST_F(ConfigTest, ReadsLinesByTheFileRules) {
    // Blanks before the key are dropped, while those around "=" belong to the key and the value.
    // The first "=" splits the line, a CR goes only when it ends the line, and the later of two
    // equal keys wins. Escapes are decoded, so \101 is octal for 65, "A", but an unknown one such
    // as \q stays as written, as does a lone backslash at the end.
    struct Case {
        const char *file, *key, *value; // value null: the key is absent
    } cases[] = {
        {"key = value\n", "key ", " value"},
        {"  \tindented=1\n", "indented", "1"},
        {"# commented=1\n", "# commented", nullptr},
        {"\t  #also=1\n", "also", nullptr},
        {"a=b=c\n", "a", "b=c"},
        {"=empty key\n", "", "empty key"},
        {"no equals sign\n", "no equals sign", nullptr},
        {"crlf=yes\r\n", "crlf", "yes"},
        {"cr=in\rside\n", "cr", "in\rside"},
        {"last=line without LF", "last", "line without LF"},
        {"twice=1\ntwice=2\n", "twice", "2"},
        {"esc=a\\\\b\\tc\n", "esc", "a\\b\tc"},
        {"oct=\\101x\n", "oct", "Ax"},
        {"other=\\q\\\n", "other", "\\q\\"},
        {"utf=ключ\n", "utf", "ключ"},
    };
    for (const Case &c : cases) {
        Config *cfg = open(c.file);
        // With a null default an absent key shows as null and cannot be mistaken for a stored
        // value.
        const char *got = ReadString(cfg, c.key, nullptr);
        if (c.value)
            EXPECT_STREQ(got, c.value) << "file: " << c.file;
        else
            EXPECT_EQ(got, nullptr) << "file: " << c.file;
        CloseConfig(cfg);
    }
}

// The number's own prefix sets its base: 0x1F is 16 + 15 = 31 and 010 is 8. Reading skips a
// leading blank and stops at the first character that does not fit, so 12abc gives 12. A key whose
// text has no number gives 0; the default 99 is for an absent key.
TEST_F(ConfigTest, ReadIntConvertsLikeACLiteral) {
    Config *cfg = open("hex=0x1F\noct=010\ntail=12abc\nword=abc\nneg= -7\n");
    struct {
        const char *key;
        int want;
    } cases[] = {{"hex", 31}, {"oct", 8}, {"tail", 12}, {"word", 0}, {"neg", -7}, {"absent", 99}};
    for (const auto &c : cases)
        EXPECT_EQ(ReadInt(cfg, c.key, 99), c.want) << c.key;
    EXPECT_EQ(ReadInt(nullptr, "hex", 5), 5);
    EXPECT_EQ(ReadInt(cfg, nullptr, 5), 5);
    // EXPECT_EQ on two char pointers compares addresses: the default comes back as the very
    // pointer passed in, not as a copy.
    const char *deflt = "d";
    EXPECT_EQ(ReadString(cfg, "absent", deflt), deflt);
    CloseConfig(cfg);
}

// A save without changes reports success but must not rewrite the file. Rewriting would lose the
// comment, the CR, the blank line, the broken line and the order of the keys.
TEST_F(ConfigTest, OnlyReadFileIsLeftUntouched) {
    const std::string content = "# my comment\r\nz=1\n\n  a = 2\nbroken line\n";
    Config *cfg = open(content);
    EXPECT_EQ(SaveConfig(cfg), 1);
    CloseConfig(cfg);
    EXPECT_EQ(root().read(kPath), content);
}

TEST_F(ConfigTest, SavingWritesEveryEntrySortedAndEscaped) {
    static const char *variants[] = {"x", "y", nullptr};
    // An item of kind 0 ends a list, here and in the template below.
    static const ConfigEditorItem page2[] = {
        {1, nullptr, "Deep", nullptr, "deep", "d", nullptr, nullptr},
        {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    // The item of kind 31 has no key of its own and leads to page2, whose defaults land in the
    // same Config. The bit 0x80 in a kind does not keep its default out, and an item with a null
    // default adds no entry.
    static const ConfigEditorItem templ[] = {
        {2, nullptr, "Mode", nullptr, "mode", "x", variants, nullptr},
        {1 | 0x80, nullptr, "Hidden", nullptr, "hidden", "h", nullptr, nullptr},
        {31, nullptr, "More", nullptr, nullptr, nullptr, nullptr, page2},
        {1, nullptr, "No default", nullptr, "nodefault", nullptr, nullptr, nullptr},
        {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    Config *cfg = open("mode=y\n# gone after saving\nB=upper\n", templ);
    EXPECT_STREQ(ReadString(cfg, "mode", ""), "y"); // the file beats the template
    EXPECT_STREQ(ReadString(cfg, "deep", ""), "d");
    // Filling in defaults does not count as a change; the two writes below do.
    EXPECT_EQ(cfg->changed, 0);
    WriteString(cfg, "text", "tab\there\\ and\nline");
    WriteInt(cfg, "num", -42);
    EXPECT_EQ(cfg->changed, 1);
    EXPECT_EQ(SaveConfig(cfg), 1);
    // Entries come out in byte order, so "B" stands before the small letters. The template's
    // defaults are written too, the comment line is gone, and tab, backslash and line feed are
    // escaped to keep the value on one line.
    EXPECT_EQ(root().read(kPath), "B=upper\ndeep=d\nhidden=h\nmode=y\nnum=-42\n"
                                  "text=tab\\there\\\\ and\\nline\n");
    CloseConfig(cfg);
    // Opened again without the template, so the text can only come from the file, decoded.
    cfg = OpenConfig(kPath, nullptr);
    EXPECT_STREQ(ReadString(cfg, "text", ""), "tab\there\\ and\nline");
    CloseConfig(cfg);
}

TEST_F(ConfigTest, WritesMarkChangedAndRefuseUnreadableKeys) {
    Config *cfg = open("a=1\n");
    WriteString(cfg, "a", ReadString(cfg, "a", nullptr)); // the same value still counts
    EXPECT_EQ(cfg->changed, 1);
    // Written out, these keys would not read back as themselves: "k=v" would split at its own "=",
    // a line feed would break the line in two, the leading blank would be dropped and "#" would
    // make a comment.
    for (const char *bad : {"k=v", "two\nlines", " lead", "#hash"})
        WriteString(cfg, bad, "x");
    WriteString(cfg, "gone", "1");
    // A null value removes the entry, so "gone" must not reach the file.
    WriteString(cfg, "gone", nullptr);
    WriteString(nullptr, "a", "2");
    WriteString(cfg, nullptr, "2");
    EXPECT_EQ(SaveConfig(cfg), 1);
    EXPECT_EQ(root().read(kPath), "a=1\n");
    CloseConfig(cfg);
    // A null Config makes the save report failure, and closing one has to be harmless.
    EXPECT_EQ(SaveConfig(nullptr), 0);
    CloseConfig(nullptr);
}

TEST_F(ConfigTest, MissingFileGivesTheTemplateAndEmptySaveGivesEmptyFile) {
    // The test makes no folders itself, so they have to appear through the open or the save.
    Config *cfg = OpenConfig("/mnt/ext1/new/folder/fresh.cfg", nullptr);
    EXPECT_EQ(ReadString(cfg, "any", nullptr), nullptr);
    WriteString(cfg, "k", "v");
    // The entry is added and removed again. The Config is empty but changed, so the save has to
    // write an empty file and not skip the work.
    WriteString(cfg, "k", nullptr);
    EXPECT_EQ(SaveConfig(cfg), 1);
    EXPECT_TRUE(root().exists("/mnt/ext1/new/folder/fresh.cfg"));
    EXPECT_EQ(root().read("/mnt/ext1/new/folder/fresh.cfg"), "");
    CloseConfig(cfg);
}

TEST_F(ConfigTest, LegacyTemplateIsConverted) {
    // The older item layout has the text first and the kind third. The cast below hands it over as
    // the newer type, and check_ce_version has to tell the two apart from the data.
    static const ConfigEditorItemOld legacy[] = {
        {"Size", "size", 1, "12", nullptr},
        {"Face", "face", 6, "LiberationSans", nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr},
    };
    const ConfigEditorItem *list = check_ce_version((const ConfigEditorItem *)legacy);
    ASSERT_NE(list, (const ConfigEditorItem *)legacy);
    EXPECT_EQ(list[1].kind, 6);
    EXPECT_STREQ(list[1].text, "Face");
    EXPECT_STREQ(list[1].name, "face");
    EXPECT_EQ(list[2].kind, 0);
    // Gets the old list itself, not the converted one, so OpenConfig has to do the conversion on
    // its own.
    Config *cfg = OpenConfig(kPath, (const ConfigEditorItem *)legacy);
    EXPECT_EQ(ReadInt(cfg, "size", 0), 12);
    EXPECT_STREQ(ReadString(cfg, "face", ""), "LiberationSans");
    CloseConfig(cfg);
}

TEST_F(ConfigTest, NestedPagesPointingBackAreNotFollowed) {
    // page_a -> page_b -> page_a: the back pointer is skipped; a longer
    // cycle page_c -> page_d -> page_e -> page_c ends too.
    static ConfigEditorItem page_a[3], page_b[3], page_c[2], page_d[2], page_e[3];
    // Static arrays start as zeros, and the last element of each page is left unassigned, so its
    // kind 0 ends the list.
    page_a[0] = {1, nullptr, "A", nullptr, "a", "1", nullptr, nullptr};
    page_a[1] = {31, nullptr, "To B", nullptr, nullptr, nullptr, nullptr, page_b};
    // The back pointer stands before the item "b": skipping it must not end the walk of the page,
    // or "b" would have no default. page_e is built the same way.
    page_b[0] = {31, nullptr, "Back", nullptr, nullptr, nullptr, nullptr, page_a};
    page_b[1] = {1, nullptr, "B", nullptr, "b", "2", nullptr, nullptr};
    page_c[0] = {31, nullptr, "To D", nullptr, nullptr, nullptr, nullptr, page_d};
    page_d[0] = {31, nullptr, "To E", nullptr, nullptr, nullptr, nullptr, page_e};
    page_e[0] = {31, nullptr, "To C", nullptr, nullptr, nullptr, nullptr, page_c};
    page_e[1] = {1, nullptr, "E", nullptr, "e", "5", nullptr, nullptr};
    Config *cfg = OpenConfig(kPath, page_a);
    EXPECT_EQ(ReadInt(cfg, "a", 0), 1);
    EXPECT_EQ(ReadInt(cfg, "b", 0), 2);
    CloseConfig(cfg);
    cfg = OpenConfig(kPath, page_c);
    EXPECT_EQ(ReadInt(cfg, "e", 0), 5);
    CloseConfig(cfg);
}

TEST_F(ConfigTest, FailedSaveKeepsThePreviousFile) {
    const std::string before = "a=1\nb=2\n";
    // The disk fills up under the temporary file; no temporary file can be
    // made at all.
    for (int fault = 0; fault < 2; fault++) {
        Config *cfg = open(before);
        WriteString(cfg, "a", "changed");
        {
            // One of the two faults is set up per round. Both end with this block, so the checks
            // after it run on a working disk.
            std::unique_ptr<lxtest::FullDisk> full;
            std::unique_ptr<lxtest::NoNewFiles> none;
            if (fault == 0)
                full = std::make_unique<lxtest::FullDisk>();
            else
                none = std::make_unique<lxtest::NoNewFiles>();
            EXPECT_EQ(SaveConfig(cfg), 0) << fault;
            CloseConfig(cfg); // saves again, fails again, still frees
        }
        EXPECT_EQ(root().read(kPath), before) << fault;
        // Nothing but test.cfg may remain as a regular file in the folder, whichever step of the
        // save failed.
        for (const auto &e :
             std::filesystem::directory_iterator(root().path("/mnt/ext1/system/config")))
            EXPECT_FALSE(e.is_regular_file() && e.path().filename() != "test.cfg")
                << "temporary file left: " << e.path();
    }
}

TEST_F(ConfigTest, SaveKilledHalfwayKeepsThePreviousFile) {
    const std::string before = "a=1\nb=2\n";
    root().write(kPath, before);
    // The statement runs in a child process, so the limit and the signal do not touch the test
    // itself. The 500 entries take over 5000 bytes, well past the limit of 1000, and the kernel
    // then sends SIGXFSZ. A save that survived would reach _exit(0) and fail the expectation.
    EXPECT_EXIT(
        {
            Config *cfg = OpenConfig(kPath, nullptr);
            for (int i = 0; i < 500; i++)
                WriteInt(cfg, ("key" + std::to_string(i)).c_str(), i);
            // The process dies when the write reaches 1000 bytes, as in a
            // power cut in the middle of the save.
            rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1000;
            setrlimit(RLIMIT_FSIZE, &limit);
            SaveConfig(cfg);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(root().read(kPath), before);
    Config *cfg = OpenConfig(kPath, nullptr);
    EXPECT_EQ(ReadInt(cfg, "a", 0), 1);
    // None of the child's keys may show, not even those that fitted into the first 1000 bytes.
    EXPECT_EQ(ReadString(cfg, "key1", nullptr), nullptr);
    CloseConfig(cfg);
}

// These rules differ from those of a Config: LANGUAGE is found as "language", and blanks before a
// value are dropped while those after it stay.
TEST_F(ConfigTest, DeviceSettingsFollowTheirOwnRules) {
    root().write("/etc/device.cfg", "LANGUAGE=de\n"
                                    "keyboard =EN\n"
                                    "variant=  Q999  \r\n"
                                    "no equals sign\n"
                                    "count=0x10\n"
                                    "twice=old\n"
                                    "twice=new\n");
    EXPECT_STREQ(cfg_read_string("language", "ru"), "de");
    EXPECT_STREQ(cfg_read_string("keyboard", "EN-RU-UA"), "EN-RU-UA"); // the blank is in the key
    EXPECT_STREQ(cfg_read_string("keyboard ", ""), "EN");
    EXPECT_STREQ(cfg_read_string("variant", ""), "Q999  ");
    EXPECT_STREQ(cfg_read_string("twice", ""), "new");
    EXPECT_EQ(cfg_read_int("count", 0), 16);
    EXPECT_EQ(cfg_read_int("absent", 7), 7);
    // Read once: a later change of the file is not seen.
    root().write("/etc/device.cfg", "language=fr\n");
    EXPECT_STREQ(cfg_read_string("language", "ru"), "de");
}

// The key and its "=" take 5 of the 254 bytes, which leaves 249 for the value; the other 51
// letters are lost. The following line must still be read as a line of its own.
TEST_F(ConfigTest, LongDeviceSettingsLinesArriveInPieces) {
    std::string value(300, 'v');
    root().write("/etc/device.cfg", "long=" + value + "\nx" + "=tail\n");
    // 254 bytes make the first piece; the rest of the line has no "=".
    EXPECT_EQ(std::string(cfg_read_string("long", "")), std::string(249, 'v'));
    EXPECT_STREQ(cfg_read_string("x", ""), "tail");
}

TEST_F(ConfigTest, MissingDeviceSettingsGiveDefaults) {
    const char *deflt = "ru";
    EXPECT_EQ(cfg_read_string("language", deflt), deflt);
    EXPECT_EQ(cfg_read_int("keylock", 3), 3);
}

TEST_F(ConfigTest, WritingAValueBuiltFromTheStoredOne) {
    Config *cfg = open("k=a value longer than the allocator's own words\n");
    // The new value points into the stored one, two characters on. WriteString has to take its
    // copy before it lets the old text go, or it would read freed memory.
    WriteString(cfg, "k", ReadString(cfg, "k", "") + 2);
    EXPECT_STREQ(ReadString(cfg, "k", ""), "value longer than the allocator's own words");
    CloseConfig(cfg);
}

TEST_F(ConfigTest, ConvertingTheConvertedListGivesItBack) {
    static const ConfigEditorItemOld legacy[] = {
        {"Size", "size", 1, "12", nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr},
    };
    const ConfigEditorItem *list = check_ce_version((const ConfigEditorItem *)legacy);
    // The converted list already has the newer layout. Converting it a second time would misread
    // its fields, so the same pointer must come back.
    const ConfigEditorItem *again = check_ce_version(list);
    EXPECT_EQ(again, list);
    EXPECT_EQ(again[0].kind, 1);
    EXPECT_STREQ(again[0].name, "size");
    EXPECT_STREQ(again[0].deflt, "12");
    EXPECT_EQ(again[1].kind, 0);
}

// Seconds of processor time that loading a file of n distinct keys takes.
double load_seconds(lxtest::DeviceRoot &root, int n) {
    std::string text;
    text.reserve(size_t(n) * 24);
    // Distinct i give distinct keys. The LL matters: 499999 * 7919 is 3,959,492,081, more than a
    // 32-bit int holds.
    for (int i = 0; i < n; i++)
        text += "key" + std::to_string(i * 7919LL) + "=value" + std::to_string(i) + "\n";
    root.write(kPath, text);
    // clock() counts processor time, not time spent waiting, and it starts after the file is
    // written, so just the load is measured.
    clock_t start = clock();
    Config *cfg = OpenConfig(kPath, nullptr);
    double seconds = double(clock() - start) / CLOCKS_PER_SEC;
    // Shows that the load really kept all n keys, since a load that dropped some would look fast.
    EXPECT_EQ(hash_count(cfg->entries), n);
    EXPECT_STREQ(ReadString(cfg, ("key" + std::to_string((n - 1) * 7919LL)).c_str(), ""),
                 ("value" + std::to_string(n - 1)).c_str());
    CloseConfig(cfg);
    return seconds;
}

TEST_F(ConfigTest, LoadingTakesTimeInProportionToTheFile) {
    // Ten times the keys may cost ten times the time, with room for the
    // machine's noise, its caches and the allocator; a walk of the 101 chains
    // for every key would cost hundreds of times. Another process on a busy
    // machine slows a run through the shared caches and memory, so the two
    // sizes are measured side by side and the best ratio of several tries
    // counts; the tries end at the first one within the bound.
    load_seconds(root(), 50000); // warms the allocator and the caches
    double best = 0, small = 0, large = 0;
    // Makes at least one try and at most eight. The test on i is needed because best starts at 0,
    // which would otherwise end the loop before anything is measured.
    for (int i = 0; i < 8 && !(i > 0 && best < 40); i++) {
        double s = load_seconds(root(), 50000);
        double l = load_seconds(root(), 500000);
        // The floor of 2 ms keeps a reading of 0 from the clock out of the division.
        double ratio = l / std::max(s, 0.002);
        // Keeps the two times together with their ratio, so that the message below shows the pair
        // that was judged.
        if (i == 0 || ratio < best) {
            best = ratio;
            small = s;
            large = l;
        }
    }
    EXPECT_LT(best, 40) << small << " s for 50,000 keys, " << large << " s for 500,000";
}

} // namespace
