#pragma once
// Date and time texts, shared by the date stamp (Clock.cpp) and the log (Log.cpp).
#include <ctime>
#include <string>

// The date as MM/DD/YY and the time as HH:MM:SS of `now`, both from that one reading;
// returns `now`.
time_t NowTexts(std::string& date, std::string& time, time_t now);
