/*
 * Reads where archives are uploaded: the "FTP Path" setting, or "FTP Server" when that is empty.
 */
#include "CollectorSettings.h"

#include "Profile.h"

FtpTarget ReadFtpTarget(const std::string& configFile)
{
    FtpTarget target;
    target.text = ReadProfileValue(configFile, "CONFIGURATION", "FTP Path");
    target.pathForm = !target.text.empty();
    if (!target.pathForm)
        target.text = ReadProfileValue(configFile, "CONFIGURATION", "FTP Server");
    return target;
}
