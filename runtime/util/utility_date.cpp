// utility_date.cpp: the date line in the user's language.
#include "hw.h"
#include "lorvex.h"

#include <stdio.h>
#include <time.h>

namespace {

// Language keys, indexed by the month (0 = January) and weekday (0 = Sunday).
// clang-format off
const char *const MONTH_KEYS[12] = {
    "@January", "@February", "@March",     "@April",   "@May",      "@June",
    "@July",    "@August",   "@September", "@October", "@November", "@December",
};
const char *const GENITIVE_KEYS[12] = {
    "@of_January", "@of_February", "@of_March",     "@of_April",   "@of_May",      "@of_June",
    "@of_July",    "@of_August",   "@of_September", "@of_October", "@of_November", "@of_December",
};
const char *const WEEKDAY_KEYS[7] = {
    "@Sunday", "@Monday", "@Tuesday", "@Wednesday", "@Thursday", "@Friday", "@Saturday",
};
// clang-format on

// The result of DateStr, overwritten by the next call.
char date_line[80];

const char *text_of(const char *key) {
    const char *s = GetLangText(key);
    return s ? s : key;
}

} // namespace

extern "C" char *DateStr(time_t t) {
    struct tm tm;
    if (!localtime_r(&t, &tm)) {
        date_line[0] = 0;
        return date_line;
    }
    const char *weekday = text_of(WEEKDAY_KEYS[tm.tm_wday % 7]);
    const char *genitive_probe = text_of(GENITIVE_KEYS[0]);
    if (genitive_probe[0] == '@')
        snprintf(date_line, sizeof date_line, "%s  %s %i %i", weekday,
                 text_of(MONTH_KEYS[tm.tm_mon % 12]), tm.tm_mday, tm.tm_year + 1900);
    else
        snprintf(date_line, sizeof date_line, "%s  %i %s %i", weekday, tm.tm_mday,
                 text_of(GENITIVE_KEYS[tm.tm_mon % 12]), tm.tm_year + 1900);
    return date_line;
}

extern "C" char *CurrentDateStr(void) { return DateStr(hw_gettime()); }
