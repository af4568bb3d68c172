#pragma once
// The report file .\Data\Corvidadata.ini: an INI file written key by key, line breaks
// stored as the byte 0xA5.
#include "ReportRecord.h"
#include "StoredValue.h"  // the line-break codec

#include <string>

extern const char* const kReportFolder;  // ".\Data\"
extern const char* const kReportFile;    // ".\Data\Corvidadata.ini"
// What was typed since the last save, kept beside the report until Save or Close. Not an
// ".ini" name, so that a package collecting the report's folder by pattern leaves it out.
extern const char* const kSavepointFile;  // ".\Data\Corvidadata.savepoint"

// Replaces every CR LF pair by 0xA5 and writes the key with the profile-string call.
// Returns that call's result.
bool WriteReportValue(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& file);

// Fills the record from the file: texts decoded and cut to their capacity, answers
// parsed as C does (empty: -1). A missing file, section or key gives empty texts and
// -1 answers. "INIVersion" is not read back.
void LoadReport(ReportRecord& record, const std::string& file = kReportFile);

// Writes the whole record with the version text first. The file is written beside the
// target and then moved over it, so a save cut short leaves the previous report whole.
// Creates the file's folder first. False when the file could not be replaced.
bool SaveReport(const ReportRecord& record, const std::string& file, const std::string& version);
// The program's save: .\Data\Corvidadata.ini with the tool configuration's version.
bool SaveReport(const ReportRecord& record);

// The whole record as the text of a report file (sections and keys in the save's order,
// line breaks as 0xA5), for a write in one go.
std::string ReportFileText(const ReportRecord& record, const std::string& version);

// The savepoint: the report file's text, written in one go beside the target, flushed,
// then moved over it, so a power cut leaves the previous savepoint or the new one (the
// profile writer takes about a second under load, too long to hold up typing). False
// when it could not be written.
bool WriteSavepoint(const ReportRecord& record, const std::string& file = kSavepointFile);

enum class SavepointState {
    None,      // no savepoint
    Readable,  // the record was filled from it
    Damaged,   // it exists but does not hold every field of a report (the record is untouched)
};
SavepointState ReadSavepoint(ReportRecord& record, const std::string& file = kSavepointFile);

// Its last-write time as local "yyyy-mm-dd hh:mm" ("" when it cannot be read).
std::string SavepointTimeText(const std::string& file = kSavepointFile);

// Moves an unreadable savepoint out of the way, to the first free name of
// <file>.damaged, <file>.damaged2, ... and returns that name ("" when it could not be moved).
std::string SetSavepointAside(const std::string& file = kSavepointFile);

void RemoveSavepoint(const std::string& file = kSavepointFile);

// Test seam: called before every step of a save (0 = start, then one call per value
// written, then the final replace); a false answer stops the save at that point, as if
// the program had died there. nullptr (the default) lets every save run to its end.
using SaveStepHook = bool (*)(int step);
void SetSaveStepHook(SaveStepHook hook);
