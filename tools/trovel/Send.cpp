/*
 * Sends the archive of an earlier run by hand. SendArchive first checks that the current folder
 * holds collector definitions. It takes the current configuration file, or the main one when there
 * is none. A bare file name is looked up in the configured Local Directory, and the name must
 * split into a machine id and a stamp. It then builds an unattended run plan from the
 * configuration and passes the archive through the seal and upload stages, as a run would. Exit
 * code 2 means nothing was tried, 1 a failed seal or upload, and 0 sent; the zip itself always
 * stays where it was.
 */
#include "Send.h"

#include "Check.h"
#include "Definitions.h"
#include "Stages.h"
#include "FileTree.h"
#include "Text.h"

#include <windows.h>

namespace {

// Exit code and the text to print, bundled for SendArchive's many early returns.
SendOutcome Outcome(int code, const std::string& text)
{
    SendOutcome outcome;
    outcome.exitCode = code;
    outcome.text = text;
    return outcome;
}

}  // namespace

// Works on the file name alone and splits at the last underscore: "out\AB_12_0930.zip" gives
// machine id "AB_12" and stamp "0930".
bool SplitArchiveName(const std::string& archive, std::string& machineId, std::string& stamp)
{
    const size_t slash = archive.find_last_of("\\/");
    std::string name = slash == std::string::npos ? archive : archive.substr(slash + 1);
    if (!EndsWith(ToLower(name), ".zip"))
        return false;
    name.erase(name.size() - 4);
    const size_t cut = name.rfind('_');
    // An underscore first or last, as in "_x.zip" or "x_.zip", would leave one part empty, so the
    // name is refused.
    if (cut == std::string::npos || cut == 0 || cut + 1 == name.size())
        return false;
    machineId = name.substr(0, cut);
    stamp = name.substr(cut + 1);
    return true;
}

SendOutcome SendArchive(const std::string& archive)
{
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    if (!HasDefinitions(folder))
        return Outcome(2, std::string("no collector definitions in ") + folder + ": nothing was sent");
    CTrovelDefinitions definitions;
    definitions.m_bUnattended = true;
    if (!definitions.LocateDefinitions())
        return Outcome(2, std::string("no definitions folder found from ") + folder + ": nothing was sent");
    std::string config = definitions.CurrentConfigFile();
    if (config.empty())
        config = definitions.MainConfigFile();
    if (config.empty())
        return Outcome(2, "no configuration (Current_Trovel.ini or Trovel.ini) in the definitions folder: nothing was sent");

    std::string path = archive;
    // Only a bare name (no slash, backslash or colon) that does not exist as given is tried in the
    // local directory; a local directory containing '%' is not used.
    if (!FileExists(path) && path.find_first_of("\\/:") == std::string::npos) {
        std::string local;
        definitions.ReadProfile(config, "CONFIGURATION", "Local Directory", local);
        local = Trim(local);
        if (!local.empty() && local.find('%') == std::string::npos)
            path = (EndsWith(local, "\\") ? local : local + "\\") + archive;
    }
    if (!FileExists(path))
        return Outcome(2, "no such archive: " + archive);
    std::string machineId, stamp;
    if (!SplitArchiveName(path, machineId, stamp))
        return Outcome(2, "not the archive of a run (<name>_<stamp>.zip): " + archive);

    TrovelRunPlan plan;
    plan.m_bUnattended = true;
    plan.m_strConfigFile = config;
    plan.m_strZipPath = FullPath(path);
    plan.m_strMachineId = machineId;
    plan.m_strStamp = stamp;
    PlanFromConfiguration(definitions, plan);
    // A site that seals its archives gets them sealed when sent by hand too.
    const SealOutcome sealed = SealArchive(plan, definitions);
    if (!sealed.ok)
        return Outcome(1, "failed: " + sealed.failure + " (" + plan.m_strZipPath + " stays)");
    const UploadOutcome sent = UploadArchive(plan, sealed.file, definitions);
    // The sealed copy is removed whether or not the upload succeeded, before that result is
    // checked.
    if (sealed.file.sealed)
        DeleteFileA(sealed.file.path.c_str());
    if (!sent.ok)
        return Outcome(1, "failed: " + (sent.cause.empty() ? "" : sent.cause + "; ") + Trim(sent.error) + " (" +
                              plan.m_strZipPath + " stays)");
    const std::string what = sealed.file.sealed ? plan.m_strZipPath + " (sealed)" : plan.m_strZipPath;
    return Outcome(0, "sent: " + what + " to " + Trim(plan.m_strFtpTarget));
}
