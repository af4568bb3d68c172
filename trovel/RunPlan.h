#pragma once
// The plan of one collection run, settled once before the first stage and handed to every
// stage as a value: where the run writes, who and when it is, what it collects and where it
// sends. Stages read the plan and return what they did (Stages.h); none of them reads the
// configuration's paths or another stage's results again.
#include <string>

class CTrovelDefinitions;

// The options an unattended run's host passes ("-customer ..." and so on), already made
// safe where they name files. Empty: not given.
struct TrovelRunOptions {
    std::string customer;
    std::string product;
    std::string region;
    std::string subject;
    std::string description;
};

struct TrovelRunPlan {
    // Who and when.
    std::string m_strStamp;      // "YYYY_MM_DD_HH_MM", the minute of the collection
    std::string m_strMachineId;  // names folder and archive: the customer when one is given
    bool m_bUnattended = false;
    std::string m_strProduct;      // from -product ("" = not given)
    std::string m_strRegion;       // -region, else the configuration's "Region", else "Unknown"
    std::string m_strSubject;      // the host's subject, or -subject
    std::string m_strDescription;  // the host's description, or -description

    // Where.
    std::string m_strDefDir;          // definitions folder, ends with a backslash
    std::string m_strConfigFile;      // the current configuration file
    std::string m_strLocalDir;        // local directory as configured; "" = none
    std::string m_strCollectDir;      // the collection folder: local directory + name_stamp
    std::string m_strZipPath;         // the archive: the collection folder + ".zip"
    std::string m_strDescriptionPath; // the description file inside the collection folder

    // What.
    std::string m_strPackages;  // the packages to gather, each followed by ","
    int m_nPackageCount = 0;
    std::string m_strSelectedPackages;  // the configuration's selection, as the summary names it
    std::string m_strPassword;  // the archive's password; "" = none

    // Where it goes.
    bool m_bPerformFtp = false;         // the upload is tried (always for unattended runs)
    std::string m_strFtpTarget;         // "FTP Path" when given, else "FTP Server"
    bool m_bFtpPathForm = false;        // the target came from "FTP Path"
    std::string m_strFtpTls;            // "FTP TLS"
    std::string m_strFtpTlsFingerprint; // "FTP TLS Fingerprint"
    std::string m_strSupportCertificate; // seals the archive when given (Seal.h)
    unsigned m_nFtpStallMs = 60000;      // an upload that makes no progress for this long times out
    unsigned m_nExportTimeoutMs = 120000;  // a registry export that takes longer is stopped
};

// Name of the archive as it is stored on the server: machine id, stamp, ".zip".
std::string ArchiveName(const TrovelRunPlan& plan);

// The collection folder of a run named `name` (machine id or customer) in `localDir`; the
// archive is this folder's path followed by ".zip". Start functions and the plan both name
// the folder through it.
std::string CollectionFolder(const std::string& localDir, const std::string& name, const std::string& stamp);

// Fills the collection folder, archive and description paths from m_strLocalDir,
// m_strMachineId and m_strStamp.
void PlanPaths(TrovelRunPlan& plan);

// Fills what the configuration file (m_strConfigFile) says of the package selection, the
// password, the upload and the sealing, so that a run and `trovel send` read it alike.
void PlanFromConfiguration(CTrovelDefinitions& definitions, TrovelRunPlan& plan);

// Who the run is and what it tells: the machine id, or the customer where one is given, the
// product, and the host's subject and description, each replaced by its option where given.
void PlanOptions(TrovelRunPlan& plan, const std::string& machineId, const TrovelRunOptions& options,
                 const std::string& subject, const std::string& description);

// The packages to gather: an unattended run takes every current package of the definitions
// folder, an attended one the configuration's selection.
void PlanPackages(CTrovelDefinitions& definitions, TrovelRunPlan& plan);

// The region the description names: the option's, else the configuration's "Region", else
// "Unknown".
std::string PlanRegion(CTrovelDefinitions& definitions, const std::string& configFile, const std::string& option);

// The whole plan of a run whose definitions were selected and whose configuration names
// `machineId`; `subject` and `description` are the host's (options given replace them).
TrovelRunPlan PlanRun(CTrovelDefinitions& definitions, const std::string& machineId, const std::string& stamp,
                      bool unattended, const TrovelRunOptions& options, const std::string& subject,
                      const std::string& description);
