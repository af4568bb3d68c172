// The run's plan: paths, names and settings read once, before the first stage.
#include "RunPlan.h"

#include "CollectorSettings.h"

#include "Definitions.h"
#include "Seal.h"
#include "Text.h"

std::string ArchiveName(const TrovelRunPlan& plan)
{
    // The name on the server is only machine id, "_", stamp and ".zip" (machine id "PC7", stamp
    // "S" gives "PC7_S.zip"); it drops the local directory, so it equals the file name of
    // m_strZipPath only because PlanPaths builds that path from the same two fields.
    return plan.m_strMachineId + "_" + plan.m_strStamp + ".zip";
}

std::string CollectionFolder(const std::string& localDir, const std::string& name, const std::string& stamp)
{
    // No separator is put between localDir and the name, so localDir must end with its own
    // backslash; an empty localDir gives the relative folder "name_stamp".
    return localDir + name + "_" + stamp;
}

void PlanPaths(TrovelRunPlan& plan)
{
    // Needs m_strLocalDir, m_strMachineId and m_strStamp already set: local dir "D:\out\", id
    // "PC7", stamp "S" gives the folder "D:\out\PC7_S", the archive "D:\out\PC7_S.zip" beside it
    // and the description "D:\out\PC7_S\PC7_S.txt" inside it.
    plan.m_strCollectDir = CollectionFolder(plan.m_strLocalDir, plan.m_strMachineId, plan.m_strStamp);
    plan.m_strZipPath = plan.m_strCollectDir + ".zip";
    plan.m_strDescriptionPath = plan.m_strCollectDir + "\\" + plan.m_strMachineId + "_" + plan.m_strStamp + ".txt";
}

void PlanFromConfiguration(CTrovelDefinitions& definitions, TrovelRunPlan& plan)
{
    const std::string& config = plan.m_strConfigFile;
    // The count SelectionList returns is not kept; only the selection text goes into the plan.
    int selected = 0;
    definitions.SelectionList(config, plan.m_strSelectedPackages, selected);
    std::string enable;
    definitions.ReadProfile(config, "CONFIGURATION", "Password Enable", enable);
    // Cleared first, so any "Password Enable" other than exactly "1" leaves no password even when
    // "Password Value" is set.
    plan.m_strPassword.clear();
    if (enable == "1")
        definitions.ReadProfile(config, "CONFIGURATION", "Password Value", plan.m_strPassword);

    std::string performFtp;
    definitions.ReadProfile(config, "CONFIGURATION", "Perform FTP", performFtp);
    // An unattended run always uploads; an attended one only when "Perform FTP" is exactly "1".
    plan.m_bPerformFtp = plan.m_bUnattended || performFtp == "1";

    const FtpTarget target = ReadFtpTarget(config);
    plan.m_strFtpTarget = target.text;
    plan.m_bFtpPathForm = target.pathForm;
    definitions.ReadProfile(config, "CONFIGURATION", "FTP TLS", plan.m_strFtpTls);
    definitions.ReadProfile(config, "CONFIGURATION", "FTP TLS Fingerprint", plan.m_strFtpTlsFingerprint);
    definitions.ReadProfile(config, "CONFIGURATION", kSupportCertificateKey, plan.m_strSupportCertificate);
    // Trimmed so that a value of only spaces counts as no certificate: SealArchive skips sealing
    // on an empty path.
    plan.m_strSupportCertificate = Trim(plan.m_strSupportCertificate);
}

void PlanOptions(TrovelRunPlan& plan, const std::string& machineId, const TrovelRunOptions& options,
                 const std::string& subject, const std::string& description)
{
    // A customer given in the options names the folder and the archive instead.
    plan.m_strMachineId = options.customer.empty() ? machineId : options.customer;
    plan.m_strProduct = options.product;
    plan.m_strSubject = options.subject.empty() ? subject : options.subject;
    plan.m_strDescription = options.description.empty() ? description : options.description;
}

void PlanPackages(CTrovelDefinitions& definitions, TrovelRunPlan& plan)
{
    if (plan.m_bUnattended)
        plan.m_nPackageCount = definitions.CountPackages(plan.m_strPackages);
    else
        definitions.SelectionList(plan.m_strConfigFile, plan.m_strPackages, plan.m_nPackageCount);
}

std::string PlanRegion(CTrovelDefinitions& definitions, const std::string& configFile, const std::string& option)
{
    std::string region = option;
    // The configuration is read only when no option was given; an empty value there too becomes
    // "Unknown".
    if (region.empty())
        definitions.ReadProfile(configFile, "CONFIGURATION", "Region", region);
    return region.empty() ? std::string("Unknown") : region;
}

TrovelRunPlan PlanRun(CTrovelDefinitions& definitions, const std::string& machineId, const std::string& stamp,
                      bool unattended, const TrovelRunOptions& options, const std::string& subject,
                      const std::string& description)
{
    TrovelRunPlan plan;
    plan.m_strStamp = stamp;
    plan.m_bUnattended = unattended;
    // Runs before PlanPaths, because the machine id chosen here (the customer when given) names
    // the folder and the archive.
    PlanOptions(plan, machineId, options, subject, description);

    plan.m_strDefDir = definitions.m_strDefDir;
    plan.m_strConfigFile = definitions.CurrentConfigFile();
    plan.m_strRegion = PlanRegion(definitions, plan.m_strConfigFile, options.region);
    plan.m_strLocalDir = definitions.ResolveLocalDirectory(plan.m_strConfigFile);
    // Only after the local directory is known; PlanFromConfiguration and PlanPackages below read
    // the configuration file set at 364.
    PlanPaths(plan);

    PlanFromConfiguration(definitions, plan);
    PlanPackages(definitions, plan);
    return plan;
}
