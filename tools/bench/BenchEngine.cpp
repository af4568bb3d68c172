// Times one stage of the collection engine on a prepared tree and prints
// "<stage> <seconds> <peak working set in MB>" (the Linux side of the benchmark compares it with its own tools).
//
//   trovel_bench gather  <work folder> <source folder>   GatherPackages of one package
//                                                        naming the source with "*.*"
//   trovel_bench archive <work folder> <folder>          CreateArchive of the folder
//   trovel_bench pack    <work folder> <source folder> <password|->  GatherPackages of that
//                                                        package, then CreateArchive: the
//                                                        archive read from the sources
//   trovel_bench upload  <work folder> <archive> <ftp path>  UploadArchive of the archive
//   trovel_bench seal    <work folder> <archive> <certificate>  SealFile into <archive>.p7m
#include "Definitions.h"
#include "Profile.h"
#include "RunPlan.h"
#include "Seal.h"
#include "Stages.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

double Seconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void WriteKey(const std::string& file, const char* section, const std::string& key, const std::string& value)
{
    if (!WriteProfileValue(file, section, key, value))
        std::fprintf(stderr, "bench: cannot write %s of %s\n", key.c_str(), file.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: trovel_bench gather|archive|pack|upload|seal <work folder> <path> [ftp path|password|certificate]\n");
        return 2;
    }
    const std::string stage = argv[1], work = argv[2], path = argv[3];
    CTrovelDefinitions definitions;
    definitions.m_strDefDir = work + "\\";
    const std::string config = work + "\\Current_Trovel.ini";
    TrovelRunPlan plan;
    plan.m_strConfigFile = config;
    plan.m_strMachineId = "BENCH";
    plan.m_strStamp = "2099_12_31_23_59";  // every file is older than the run

    double started = 0, ended = 0;
    int ok = 1;
    if (stage == "gather" || (stage == "pack" && argc >= 5)) {
        WriteKey(config, "SELECT PACKAGE", "0)Name", "Bench Logs");
        const std::string package = definitions.CurrentPackageFile("Bench Logs");
        WriteKey(package, "FILES", "0)Filenum", "0");
        WriteKey(package, "FILES", "0)Recursive", "1");
        WriteKey(package, "FILES", "0)Directory", path + "\\");
        WriteKey(package, "FILES", "0)FileFormat", "*.*");
        const std::string password = stage == "pack" && std::string(argv[4]) != "-" ? argv[4] : "";
        WriteKey(config, "CONFIGURATION", "Password Enable", password.empty() ? "0" : "1");
        WriteKey(config, "CONFIGURATION", "Password Value", password);
        plan.m_strCollectDir = work + "\\collect";
        plan.m_strZipPath = plan.m_strCollectDir + ".zip";
        PlanFromConfiguration(definitions, plan);
        PlanPackages(definitions, plan);
        CreateDirectoryA(plan.m_strCollectDir.c_str(), nullptr);
        started = Seconds();
        GatherOutcome gathered = GatherPackages(plan, definitions, StageProgress());
        if (stage == "pack") {
            const ArchiveOutcome packed = CreateArchive(plan, std::move(gathered.gathered), definitions);
            if (!(ok = packed.ok))
                fprintf(stderr, "%s\n", packed.failure.c_str());
        }
        ended = Seconds();
    } else if (stage == "archive") {
        plan.m_strCollectDir = path;
        plan.m_strZipPath = path + ".zip";
        PlanFromConfiguration(definitions, plan);
        started = Seconds();
        const ArchiveOutcome packed = CreateArchive(plan, std::vector<GatheredItem>(), definitions);
        ended = Seconds();
        if (!(ok = packed.ok))
            fprintf(stderr, "%s\n", packed.failure.c_str());
    } else if (stage == "upload" && argc >= 5) {
        WriteKey(config, "CONFIGURATION", "FTP Path", argv[4]);
        plan.m_strZipPath = path;
        PlanFromConfiguration(definitions, plan);
        const UploadFile file = {path, ArchiveName(plan), false};
        started = Seconds();
        const UploadOutcome sent = UploadArchive(plan, file, definitions);
        ended = Seconds();
        if (!(ok = sent.ok))
            fprintf(stderr, "%s", sent.error.c_str());
    } else if (stage == "seal" && argc >= 5) {
        SupportCertificate certificate;
        std::string error;
        started = Seconds();
        ok = LoadSupportCertificate(argv[4], certificate, error) &&
             SealFile(path, path + kSealedSuffix, certificate, error);
        ended = Seconds();
        if (!ok)
            fprintf(stderr, "%s\n", error.c_str());
    } else {
        fprintf(stderr, "unknown stage %s\n", stage.c_str());
        return 2;
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    printf("%s %.3f %.0f\n", stage.c_str(), ended - started, memory.PeakWorkingSetSize / 1048576.0);
    return ok ? 0 : 1;
}
