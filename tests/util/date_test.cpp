// date_test.cpp: the date line in the user's language, with and without
// genitive month names.
#include <string.h>
#include <time.h>

#include <string>

#include "lx_test.h"

namespace {

// Noon of a local calendar day, so that no time zone moves the date.
time_t local_noon(int year, int month, int day) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

class DateStrTest : public lxtest::RuntimeTest {};

TEST_F(DateStrTest, UntranslatedKeysStandAsThemselves) {
    // 1 January 2009 was a Thursday.
    EXPECT_STREQ(DateStr(local_noon(2009, 1, 1)), "@Thursday  @January 1 2009");
}

TEST_F(DateStrTest, MonthNameWithoutGenitiveForms) {
    AddTranslation("@Thursday", "Thursday");
    AddTranslation("@January", "January");
    AddTranslation("@Sunday", "Sunday");
    AddTranslation("@December", "December");
    EXPECT_STREQ(DateStr(local_noon(2009, 1, 1)), "Thursday  January 1 2009");
    EXPECT_STREQ(DateStr(local_noon(2024, 12, 29)), "Sunday  December 29 2024");
}

TEST_F(DateStrTest, GenitiveMonthAfterTheDay) {
    AddTranslation("@Thursday", "четверг");
    AddTranslation("@January", "январь");
    AddTranslation("@of_January", "января");
    AddTranslation("@Wednesday", "среда");
    AddTranslation("@of_March", "марта");
    EXPECT_STREQ(DateStr(local_noon(2009, 1, 1)), "четверг  1 января 2009");
    EXPECT_STREQ(DateStr(local_noon(2026, 3, 4)), "среда  4 марта 2026");
}

TEST_F(DateStrTest, LongTextsAreCutTo79Bytes) {
    std::string longday(120, 'x');
    AddTranslation("@Thursday", longday.c_str());
    const char *line = DateStr(local_noon(2009, 1, 1));
    EXPECT_EQ(strlen(line), 79u);
    EXPECT_EQ(std::string(line), longday.substr(0, 79));
}

} // namespace
