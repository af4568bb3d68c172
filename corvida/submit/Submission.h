#pragma once
// One submission: the collector's configuration for this device (CollectorConfiguration.cpp),
// the library run and its status polling (Submission.cpp), and the clean-up after a report
// has been sent (Uninstall.cpp).
#include <string>

extern const char* const kCorvidaFolder;          // "C:\Velmora\Corvida": the collector's archives go below it
extern const char* const kCollectionFolder;       // kCorvidaFolder + "\Collection\"
extern const char* const kReminderTaskName;       // "Installation Report Reminder"
extern const char* const kCollectorConfigFolder;  // ".\Current\": the collector's definitions folder

// A value of the report file as a submission reads it (at most 254 characters).
std::string ReadReportValue(const char* section, const char* key);

// Submission result codes.
enum SubmissionCode {
    SubmissionSent = 1,
    SubmissionFailed = 2,
    SubmissionRunNotFound = 3,
    SubmissionReportNotCollected = 4,  // nothing run: the package would not carry the report
    SubmissionReportNotInArchive = 5,  // the run ended but its archive lacks the report
    SubmissionBackupAdvised = 6,
};

// Outcomes whose result text is what Submit shows: the connection failure text would not
// be true for them.
bool SubmissionHasOwnMessage(int code);

// Empty when the packages of the collector configuration written for this submission
// (.\Current\Current_Trovel.ini and its current package files) collect the report of
// the current folder; otherwise the message naming the device and the package.
std::string ReportNotCollectedMessage(const std::string& device);

// Options text for the library: ` -p "device"  -c "serial"`, or ` -p "device" ` without
// a serial number. Every "user^" is removed from the serial number first.
std::string BuildCollectorOptions(const std::string& device, const std::string& serial);

// The site's protection of what leaves the workstation, from the device model's section of
// .\Corvida.ini (same key names as in the collector configuration). All empty: today's
// plain archive over plain FTP, and Trovel.ini stays byte for byte as it always was.
struct TransportProtection {
    std::string supportCertificate;  // "Support Certificate": seal the archive for it
    std::string ftpTls;              // "FTP TLS": "required" for FTP over TLS
    std::string ftpTlsFingerprint;   // "FTP TLS Fingerprint": SHA-256 of the server's certificate
};
TransportProtection ReadTransportProtection(const std::string& toolConfig, const std::string& device);

// The bytes of Trovel.ini for the given values; each protection key that is set is one
// more line of the configuration section, after "Device Name".
std::string BuildTrovelIni(const std::string& ftpPath, const std::string& registryField,
                           const std::string& region, const std::string& device,
                           const std::string& packageName,
                           const TransportProtection& protection = TransportProtection());

// The archive named in a run's closing summary ("Local Target: ...zip"); empty when the
// summary does not name one in full.
std::string LocalTargetOf(const std::string& statusText);
// Whether `archive` holds a copy of `reportFile`: an entry of the same file name (in any
// folder), size and checksum.
bool ArchiveHoldsReport(const std::string& archive, const std::string& reportFile);

// The bytes of .\Directory.ini as written on disk (CR LF line ends).
std::string DirectoryIniBytes();

class CCollector {
public:
    CCollector() = default;

    // Writes .\Current\Trovel.ini, Current_Trovel.ini, the current package copy and
    // .\Directory.ini for the registry's product. Returns 1.
    int PrepareCollectorConfiguration();

    // One submission run; returns the result code, `result` gets the library's text.
    int SubmitReport(std::string& result, int runMode);
    // Starts the library run and polls it to its end; completion steps on success.
    // Returns a SubmissionCode.
    int RunCollection(std::string& result);
    // The SubmissionCode of a run the library reports completed (its text in `result`):
    // sent only when the upload went and the archive holds the report.
    int JudgeCompletedRun(std::string& result);

    // After a successful run: registry flags, then RemoveInstallation. Returns 1.
    int CompleteSubmission();
    // True when the program's registry key could be opened.
    bool MarkSubmissionCompleted();
    int RemoveInstallation();
    int DeleteReminderTask();
    int RemoveShortcuts();

private:
    int m_nRunMode = 0;
};
