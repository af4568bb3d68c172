/*
 * Converts between SYSTEMTIME and the stored yyyy-mm-dd text, compares two dates by calendar day,
 * and shifts a date by whole days. ParseStoredDate reads back what FormatStoredDate writes.
 * AddDays goes through the file-time scale and returns a date the platform rejects unchanged.
 */
#include "Dates.h"

#include <cstdio>
#include <cstdlib>

std::string FormatStoredDate(int year, int month, int day)
{
    char buffer[64];
    // Padding is a separate %s, so 2024, 3, 9 gives "2024-03-09"; the year is printed as is.
    std::snprintf(buffer, sizeof(buffer), "%d-%s%d-%s%d", year, month < 10 ? "0" : "", month,
                  day < 10 ? "0" : "", day);
    return buffer;
}

std::string TodayDateText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatStoredDate(now.wYear, now.wMonth, now.wDay);
}

void ParseStoredDate(const std::string& text, SYSTEMTIME& date)
{
    if (text.empty()) {
        GetLocalTime(&date);
        return;
    }
    // Cleared first so that the time-of-day fields are zero both for the fallback date and for a
    // parsed one.
    date = SYSTEMTIME{};
    date.wYear = 2007;
    date.wMonth = 7;
    date.wDay = 7;
    std::string::size_type first = text.find('-');
    if (first == std::string::npos)
        return;
    std::string::size_type second = text.find('-', first + 1);
    if (second == std::string::npos)
        return;
    // atoi stops at each dash, so "2024-03-09" yields 2024, then 3 from after the first dash, then
    // 9 from after the second.
    date.wYear = static_cast<WORD>(std::atoi(text.c_str()));
    date.wMonth = static_cast<WORD>(std::atoi(text.c_str() + first + 1));
    date.wDay = static_cast<WORD>(std::atoi(text.c_str() + second + 1));
}

bool FormatAndCheckDates(const SYSTEMTIME& start, const SYSTEMTIME& end, bool which, std::string& out)
{
    const SYSTEMTIME& chosen = which ? start : end;
    out = FormatStoredDate(chosen.wYear, chosen.wMonth, chosen.wDay);
    // Only year, month and day decide, so two times on the same day count as in order.
    if (start.wYear != end.wYear)
        return start.wYear < end.wYear;
    if (start.wMonth != end.wMonth)
        return start.wMonth < end.wMonth;
    return start.wDay <= end.wDay;
}

SYSTEMTIME AddDays(const SYSTEMTIME& date, int days)
{
    // Through the file-time scale so that month and year ends roll over correctly. A date
    // the platform cannot represent (month 13, day 32) stays as it was.
    FILETIME fileTime;
    if (!SystemTimeToFileTime(&date, &fileTime))
        return date;
    ULARGE_INTEGER value;
    value.LowPart = fileTime.dwLowDateTime;
    value.HighPart = fileTime.dwHighDateTime;
    // 864000000000 is one day in 100-nanosecond units; a negative count wraps through the unsigned
    // sum and so moves the date back.
    value.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(days) * 864000000000LL);
    fileTime.dwLowDateTime = value.LowPart;
    fileTime.dwHighDateTime = value.HighPart;
    SYSTEMTIME result;
    if (!FileTimeToSystemTime(&fileTime, &result))
        return date;
    return result;
}
