// The description stage: the collection folder and the description text that travels in
// the archive.
#include "Stages.h"
#include "Definitions.h"

#include "FileTree.h"
#include "Handles.h"
#include "Text.h"

// iphlpapi.h needs the socket types first
#include <winsock2.h>
#include <iphlpapi.h>

#include <cstdio>
#include <ctime>

namespace {

// This text is the first line of the description file, followed by a blank line.
const char kVersionText[] = "Trovel Version 3.00.07";
// Room for 33 addresses, as the support centre's tools have always seen it.
const ULONG kAddressTableBytes = 796;

}  // namespace

// The table is read into a fixed union buffer. A table larger than the buffer makes GetIpAddrTable
// fail, and then the list is empty.
std::string LocalAddressList()
{
    union {
        MIB_IPADDRTABLE table;
        char bytes[kAddressTableBytes];
    } buffer;
    ULONG size = kAddressTableBytes;
    if (GetIpAddrTable(&buffer.table, &size, TRUE) != NO_ERROR)
        return std::string();
    std::string list;
    for (DWORD i = 0; i < buffer.table.dwNumEntries; ++i) {
        const DWORD address = buffer.table.table[i].dwAddr;
        if (address == 0)
            continue;
        in_addr dotted;
        dotted.s_addr = address;
        list += "     ";
        list += inet_ntoa(dotted);
        list += " ";
    }
    return Trim(list);
}

StageOutcome WriteDescription(const TrovelRunPlan& plan, CTrovelDefinitions& definitions)
{
    // _strdate writes "MM/DD/YY" and _strtime writes "HH:MM:SS", nine bytes each including the
    // terminator.
    char date[16] = {}, time[16] = {};
    _strdate(date);
    _strtime(time);

    StageOutcome outcome;
    // The failure is logged as a marked line and also kept in the outcome, so the summary can
    // report it.
    auto fail = [&](const std::string& failure) {
        outcome.ok = false;
        outcome.failure = failure;
        definitions.WriteLog(failure, false);
        return outcome;
    };
    // The folder is created before the file is opened, because fopen cannot create missing
    // folders.
    if (!CreateFolderPath(plan.m_strCollectDir))
        return fail("The collection folder '" + plan.m_strCollectDir + "' could not be created.");

    const std::string& path = plan.m_strDescriptionPath;
    StdioFile file(fopen(path.c_str(), "w"));  // text mode: every line feed becomes CR LF
    if (!file)
        return fail("The description '" + path + "' could not be written.");

    const std::string collectionDate = std::string(date) + "  " + time;
    std::string body = "Collection Date: " + collectionDate + "\nIP Address:      " + LocalAddressList() + "\n";
    if (plan.m_bUnattended)
        body += "Product:         " + plan.m_strProduct + "\n";
    body += "Computer Name:   " + plan.m_strMachineId + "\nRegion:          " + plan.m_strRegion +
            "\n\nSubject:\n--------\n" + Trim(plan.m_strSubject) + "\n\nProblem Description:\n--------------------\n" +
            Trim(plan.m_strDescription) + "\n";
    const std::string text = std::string(kVersionText) + "\n\n" + body + " ";
    const bool written = fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // The FILE is released from its owner so that the result of fclose can be checked. Data still
    // buffered is written at the close, so a failed close also counts as a failed write.
    if (fclose(file.release()) != 0 || !written)
        return fail("The description '" + path + "' could not be written.");
    return outcome;
}
