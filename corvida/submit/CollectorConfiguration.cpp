// The collector's configuration that a submission writes for this device: Trovel.ini and
// its current copy in .\\Current\\, the current package copy, and .\\Directory.ini.
#include "Submission.h"

#include "FileTree.h"
#include "FindFiles.h"
#include "Identification.h"
#include "Profile.h"
#include "ReportStore.h"
#include "SetupItems.h"
#include "Text.h"
#include "ToolConfig.h"

#include <windows.h>

#include <fstream>

// The path is relative, so the folder lies under the current directory.
const char* const kCollectorConfigFolder = ".\\Current\\";

std::string ReadReportValue(const char* section, const char* key)
{
    // Cut as the fixed 255-byte buffer of the submission always cut it.
    return ReadProfileValue(kReportFile, section, key, 255);
}

std::string BuildTrovelIni(const std::string& ftpPath, const std::string& registryField,
                           const std::string& region, const std::string& device,
                           const std::string& packageName, const TransportProtection& protection)
{
    std::string out;
    // The two bare "\n", the padding spaces and the mixed line ends are part of the file's bytes.
    // Changing any of them changes Trovel.ini.
    out += FormatText("\n\n[%s]\r\n", "Device Version");
    out += FormatText("%s   =  %s\r\n", "version", "1");
    out += FormatText("\r\n\r\n[%s]\r\n", "configuration");
    out += FormatText("%s         =  %s\r\n", "FTP Path", ftpPath.c_str());
    // The value ends in a space before CR LF. The folder it names equals kCollectionFolder, where
    // the submission then looks for the run's archive.
    out += FormatText("%s      =  %s%s \r\n", "Local Directory", kCorvidaFolder, "\\Collection\\");
    out += FormatText("%s  =  %s\r\n\r\n", "PerForm Ftp", "1");
    out += FormatText("%s  =  %s\r\n", "Password enable", "1");
    out += FormatText("%s   =  %s\r\n", "Password Value", "pavis");
    out += FormatText("%s    =  %s\r\n", "Computer Name", "NULL");
    out += FormatText("%s     =  %s\r\n", "Registry Field", registryField.c_str());
    out += FormatText("%s       =  %s\r\n", "User Defined", "NULL");
    out += FormatText("%s   =  %s\r\n", "SystemInfo", "NULL");
    out += FormatText("%s           =  %s\r\n", "Region", region.c_str());
    out += FormatText("%s      =  %s\r\n", "Device Name", device.c_str());
    // The references point into `protection` and are used only within this call. Lines appear in
    // this fixed order, and only those with a value.
    const struct {
        const char* key;
        const std::string& value;
    } protectionLines[] = {
        {"Support Certificate", protection.supportCertificate},
        {"FTP TLS", protection.ftpTls},
        {"FTP TLS Fingerprint", protection.ftpTlsFingerprint},
    };
    for (const auto& line : protectionLines)
        if (!line.value.empty())
            out += FormatText("%s  =  %s\r\n", line.key, line.value.c_str());
    out += FormatText("\r\n\r\n[%s]\r\n", "SELECT PACKAGE");
    // ReportNotCollectedMessage reads this section's Name keys from the copy Current_Trovel.ini.
    out += FormatText("0)%s   = %s\r\n", "Name", packageName.c_str());
    return out;
}

TransportProtection ReadTransportProtection(const std::string& toolConfig, const std::string& device)
{
    TransportProtection protection;
    // All three keys come from the device's own section, under the same names that Trovel.ini
    // uses.
    protection.supportCertificate = ReadProfileValue(toolConfig, device, "Support Certificate");
    protection.ftpTls = ReadProfileValue(toolConfig, device, "FTP TLS");
    protection.ftpTlsFingerprint = ReadProfileValue(toolConfig, device, "FTP TLS Fingerprint");
    return protection;
}

std::string DirectoryIniBytes()
{
    return setup_items::kDirectoryIniTextCrLf;
}

int CCollector::PrepareCollectorConfiguration()
{
    CreateFolderPath(kCollectorConfigFolder);
    const std::string device = GetProductType();
    const std::string trovelIni = std::string(kCollectorConfigFolder) + "Trovel.ini";

    // Declared outside the block so the package copy below can use it. If Trovel.ini cannot be
    // opened, it stays empty and the copy looks for "Package_.ini".
    std::string packageName;
    {
        // Binary mode writes the CR LF and bare LF bytes as built. The inner scope closes the
        // stream before CopyFileA copies the file.
        std::ofstream out(trovelIni, std::ios::binary | std::ios::trunc);
        if (out) {
            std::string ftpPath = ReadProfileValue(kToolConfigFile, device, "FTP Path");
            std::string registryField = ReadProfileValue(kToolConfigFile, device, "SerialNumber");
            std::string region = ReadReportValue("GroupCustomer", "CustomerRegion");
            packageName = ReadProfileValue(kToolConfigFile, device, "PackageName");
            std::string bytes = BuildTrovelIni(ftpPath, registryField, region, device, packageName,
                                               ReadTransportProtection(kToolConfigFile, device));
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    // Removes every earlier Current_*.ini, matched without regard to case. Only this submission's
    // copies remain for ReportNotCollectedMessage to check.
    for (const auto& entry : ListFolder(kCollectorConfigFolder)) {
        std::string lower = ToLower(entry.name);
        if (StartsWith(lower, "current_") && EndsWith(lower, ".ini"))
            DeleteFileA((std::string(kCollectorConfigFolder) + entry.name).c_str());
    }
    // FALSE lets the copy overwrite an existing file.
    CopyFileA(trovelIni.c_str(), (std::string(kCollectorConfigFolder) + "Current_Trovel.ini").c_str(), FALSE);
    // A package file that does not exist makes this copy fail without notice, and no current
    // package copy remains.
    CopyFileA((std::string(kCollectorConfigFolder) + "Package_" + packageName + ".ini").c_str(),
              (std::string(kCollectorConfigFolder) + "Current_Package_" + packageName + ".ini").c_str(), FALSE);

    // The write is not checked; the path is relative to the current directory.
    std::ofstream directory(".\\Directory.ini", std::ios::binary | std::ios::trunc);
    std::string bytes = DirectoryIniBytes();
    directory.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return 1;
}
