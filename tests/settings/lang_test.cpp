// lang_test.cpp: language files and translations.
#include "lx_test.h"

#include <ctype.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes language files into the device's and the user's folders, loads one by its code and looks
// texts up in the single table this fills. A key without a text comes back as itself, so the tests
// read an unchanged key as "not found". Loading empties the table first and falls back to English,
// while listing the languages adds their display names to it. The last test loads the shipped
// English file and searches the program's sources for keys it lacks.
class LangTest : public lxtest::RuntimeTest {
protected:
    void system_lang(const std::string &code, const std::string &content) {
        root().write("/ebrmain/language/" + code + ".txt", content);
    }
    void user_lang(const std::string &code, const std::string &content) {
        root().write("/mnt/ext1/system/language/" + code + ".txt", content);
    }
};

TEST_F(LangTest, ReadsTheFileRules) {
    // The byte order mark and the trailing blanks are cut from the display name. In the "@Ok" line
    // the blanks next to the equals sign belong to key and value, and those at the end go. The
    // trim comes before the escapes are decoded, so the space written as \040 survives.
    system_lang("xx", "\xEF\xBB\xBFXxish \t\r\n"
                      "@Cancel=Abort\r\n"
                      "\t\t# @Error=commented\n"
                      "   @Ok  =  Fine  \n"
                      "\n"
                      "@Space=ends in\\040\n"
                      "@Tab=a\\tb\n"
                      "no equals here\n"
                      "@Twice=first\n"
                      "@Twice=second\n"
                      "@Eq=a=b\n");
    LoadLanguage("xx");
    struct {
        const char *key, *want;
    } cases[] = {
        {"xx", "Xxish"},          {"@Cancel", "Abort"},
        {"@Error", "@Error"},     {"@Ok  ", "  Fine"},
        {"@Space", "ends in "},   {"@Tab", "a\tb"},
        {"@Twice", "second"},     {"@Eq", "a=b"},
        {"@Unknown", "@Unknown"}, {"no equals here", "no equals here"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(GetLangText(c.key), c.want) << c.key;
    EXPECT_EQ(IsRTL(), 0);
    EXPECT_EQ(GetLangText(nullptr), nullptr);
}

TEST_F(LangTest, FirstLineIsTheDisplayNameEvenWithAnEqualsSign) {
    system_lang("xx", "@Cancel=Abort\n@Ok=Fine\n");
    LoadLanguage("xx");
    EXPECT_STREQ(GetLangText("xx"), "@Cancel=Abort");
    // The first line is not also read as a pair, so "@Cancel" has no text.
    EXPECT_STREQ(GetLangText("@Cancel"), "@Cancel");
    EXPECT_STREQ(GetLangText("@Ok"), "Fine");
    // A display name is cut to 62 bytes and the rest of its line is dropped.
    system_lang("yy", std::string(80, 'n') + "=x\n@Ok=Yes\n");
    LoadLanguage("yy");
    EXPECT_EQ(std::string(GetLangText("yy")), std::string(62, 'n'));
    // Cutting 80 letters at 62 leaves 18 and "=x". Were that rest read as a line of its own, this
    // lookup would give "x".
    EXPECT_STREQ(GetLangText(std::string(18, 'n').c_str()), std::string(18, 'n').c_str());
    EXPECT_STREQ(GetLangText("@Ok"), "Yes");
}

TEST_F(LangTest, RightToLeftMark) {
    struct {
        const char *line;
        int rtl;
    } cases[] = {{"%RTL\n", 1}, {"  %RTL and more text\n", 1}, {"%rtl\n", 0}, {"# %RTL\n", 0}};
    for (const auto &c : cases) {
        system_lang("he", std::string("Hebrew\n") + c.line);
        LoadLanguage("he");
        EXPECT_EQ(IsRTL(), c.rtl) << c.line;
    }
}

TEST_F(LangTest, UserFolderFirstThenSystemThenEnglish) {
    system_lang("en", "English\n@Cancel=Cancel\n");
    system_lang("de", "Deutsch\n@Cancel=Abbrechen\n");
    user_lang("de", "Mein Deutsch\n@Cancel=Lass es\n");
    LoadLanguage("de");
    EXPECT_STREQ(GetLangText("@Cancel"), "Lass es");
    EXPECT_STREQ(GetLangText("de"), "Mein Deutsch");
    LoadLanguage("zz");
    EXPECT_STREQ(GetLangText("@Cancel"), "Cancel");
    // The display name is stored under the code of the file that was read, "en", not under the
    // "zz" that was asked for.
    EXPECT_STREQ(GetLangText("en"), "English");
    EXPECT_STREQ(GetLangText("de"), "de"); // the table was emptied
    // A code that names another folder is no language of its own.
    LoadLanguage("../../mnt/ext1/system/language/de");
    EXPECT_STREQ(GetLangText("@Cancel"), "Cancel");

    // Safe mode reads and lists only the device's languages.
    user_lang("fr", "Français\n@Cancel=Annuler\n");
    emulator_set_safemode(1);
    LoadLanguage("de");
    EXPECT_STREQ(GetLangText("@Cancel"), "Abbrechen");
    // "fr" exists just in the user's folder, which safe mode ignores, so English is loaded.
    LoadLanguage("fr");
    EXPECT_STREQ(GetLangText("@Cancel"), "Cancel");
    std::vector<std::string> codes;
    for (char **p = EnumLanguages(); p && *p; p++)
        codes.push_back(*p);
    EXPECT_EQ(codes, (std::vector<std::string>{"de", "en"}));
    // English is the loaded language here; "Deutsch" comes from the listing, which stores the
    // names it finds.
    EXPECT_STREQ(GetLangText("de"), "Deutsch");
}

TEST_F(LangTest, TextsOfTheTableMayNameWhatReplacesThem) {
    system_lang("en", "English\n@Next=a language code that is long enough\n");
    system_lang("a language code that is long enough", "Longish\n@Cancel=From the long one\n");
    LoadLanguage("en");
    // The argument is a text of the table that this call empties, so the code must be copied
    // before the clearing.
    LoadLanguage(GetLangText("@Next"));
    EXPECT_STREQ(GetLangText("@Cancel"), "From the long one");
    // The same hazard for one entry: the new text starts 5 bytes into the old one, after "From ".
    AddTranslation("@Cancel", GetLangText("@Cancel") + 5);
    EXPECT_STREQ(GetLangText("@Cancel"), "the long one");
}

TEST_F(LangTest, MissingEnglishLeavesKeysAndDirection) {
    system_lang("he", "Hebrew\n%RTL\n@Ok=Yes\n");
    LoadLanguage("he");
    ASSERT_EQ(IsRTL(), 1);
    // Neither "zz" nor English has a file. The old texts are gone all the same, but the direction
    // changes only when a file is read.
    LoadLanguage("zz");
    EXPECT_STREQ(GetLangText("@Ok"), "@Ok");
    EXPECT_EQ(IsRTL(), 1);
}

TEST_F(LangTest, TranslationsFormattingAndEnumeration) {
    EXPECT_STREQ(GetLangText("@Before"), "@Before"); // nothing loaded yet
    AddTranslation("@Page_3", "Third page");
    // The format is filled in first and the result looked up, so "@Page_%d" with 3 finds
    // "@Page_3". A result that is no key comes back as formatted, cut to 62 bytes.
    EXPECT_STREQ(GetLangTextF("@Page_%d", 3), "Third page");
    EXPECT_STREQ(GetLangTextF("%s-%d", "x", 7), "x-7");
    EXPECT_EQ(strlen(GetLangTextF("%s", std::string(100, 'a').c_str())), 62u);
    EXPECT_EQ(GetLangTextF(nullptr), nullptr);

    system_lang("en", "English\n");
    system_lang("ru", "Русский\n");
    user_lang("ru", "Мой русский\n");
    user_lang("uk", "Українська\n");
    char **list = EnumLanguages();
    ASSERT_NE(list, nullptr);
    std::string names;
    for (char **p = list; *p; p++)
        names += std::string(*p) + ";";
    // "ru" is in both folders but is listed once, and its display name comes from the user's file.
    EXPECT_EQ(names, "en;ru;uk;");
    EXPECT_STREQ(GetLangText("uk"), "Українська");
    EXPECT_STREQ(GetLangText("ru"), "Мой русский");
    EXPECT_STREQ(GetLangText("en"), "English");
}

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every "@" key written in the program's sources has an English text, so no
// raw key reaches the screen in the shipped language. The genitive month
// names are left out of English on purpose (dates then use the plain names).
TEST_F(LangTest, EnglishTranslatesEveryKeyTheProgramShows) {
    namespace fs = std::filesystem;
    const fs::path src(VANTREL_SOURCE_DIR);
    system_lang("en", slurp(src / "data/device/ebrmain/language/en.txt"));
    LoadLanguage("en");
    std::set<std::string> missing;
    for (const char *dir : {"runtime", "terminal", "device"}) {
        // The iterator throws when a folder does not exist, so a renamed folder cannot pass
        // unnoticed.
        for (const auto &entry : fs::recursive_directory_iterator(src / dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string text = slurp(entry.path());
            // String literals of the form "@Name".
            for (size_t at = text.find("\"@"); at != std::string::npos;
                 at = text.find("\"@", at + 1)) {
                size_t end = at + 2;
                while (end < text.size() && (isalnum((unsigned char)text[end]) || text[end] == '_'))
                    end++;
                // Skips a bare "@" and literals that go on with other characters: in "@Page_%d"
                // the scan stops at the percent sign, not at a quote.
                if (end == at + 2 || end == text.size() || text[end] != '"')
                    continue;
                // Takes the "@" but not the quotes: for "@Ok" with its opening quote at 0, end is
                // 4 and the key is the 3 characters from 1.
                const std::string k = text.substr(at + 1, end - at - 1);
                if (k.rfind("@of_", 0) != 0 && k == GetLangText(k.c_str()))
                    missing.insert(k + " (" + entry.path().filename().string() + ")");
            }
        }
    }
    std::string list;
    for (const std::string &k : missing)
        list += k + "\n";
    EXPECT_TRUE(missing.empty()) << "untranslated in en.txt:\n" << list;
    // Checks that the exempted month names really have no text, so the exception above is still
    // needed.
    EXPECT_STREQ(GetLangText("@of_January"), "@of_January");
}

} // namespace
