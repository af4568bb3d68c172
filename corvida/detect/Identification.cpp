/*
 * Identifies the device for the report. The model comes from a fixed registry value; the serial
 * number and customer name come from per-model keys of the site configuration file, which hold
 * either a registry reference or a pointer to a system-information file. IdentifyProduct fills
 * only empty record fields, so values already in the record win. WriteBackCustomerName later sends
 * an edited name to the same reference the name was read from.
 */
#include "Identification.h"

#include "FileTree.h"
#include "Profile.h"
#include "Registry.h"
#include "Text.h"

#include <windows.h>

const char* const kTypedSerialPrefix = "user^";
const char* const kDefaultSerialNumber = "90521QVT";
const char* const kSerialAnchor = ">Device Serial Number<";
const char* const kSerialTag = "<Detected>";

std::string GetProductType()
{
    return ReadRegistryReference("SOFTWARE\\Velmora\\Corvida\\Product");
}

std::string ReadRegistryReference(const std::string& reference)
{
    std::string keyPath, valueName, value;
    // An unparsable reference, a missing key or a missing value all yield an empty string.
    if (!ParseRegistryReference(reference, false, keyPath, valueName))
        return value;
    CRegistry key;
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath))
        key.GetString(value, valueName);
    return value;
}

bool WriteRegistryReference(const std::string& reference, const std::string& value)
{
    std::string keyPath, valueName;
    if (!ParseRegistryReference(reference, true, keyPath, valueName))
        return false;
    CRegistry key;
    return key.Open(HKEY_LOCAL_MACHINE, keyPath) && key.SetString(value, valueName);
}

bool ExtractTaggedValue(const std::string& filePath, const std::string& anchor, const std::string& tag,
                        std::string& value)
{
    std::string text;
    if (!ReadFileText(filePath, text))
        return false;
    // A file that opens but lacks the anchor or tag still yields the default serial, so only an
    // unreadable file or an empty tagged value gives false.
    if (!FindTaggedText(text, anchor, tag, value))
        value = kDefaultSerialNumber;
    return !value.empty();
}

bool IsTypedSerial(const std::string& serial)
{
    return serial.find(kTypedSerialPrefix) != std::string::npos;
}

std::string StripTypedSerialPrefix(const std::string& serial)
{
    return ReplaceAll(serial, kTypedSerialPrefix, "");
}

std::string DetectSerialNumber(const std::string& source)
{
    // Any source text containing "SOFTWARE" is taken as a registry reference; otherwise only a
    // source naming "systeminfo" in any case is read from a file.
    if (source.find("SOFTWARE") != std::string::npos)
        return ReadRegistryReference(source);
    std::string path, serial;
    // When no system-information file is found, the serial stays empty and the caller treats it as
    // typed.
    if (ToLower(source).find("systeminfo") != std::string::npos && FindSystemInfoFile(path))
        ExtractTaggedValue(path, kSerialAnchor, kSerialTag, serial);
    return serial;
}

bool IdentifyProduct(ReportRecord& record, const std::string& toolConfigFile)
{
    // Each step fills only an empty field, so a record already holding values keeps them.
    if (record.ProductType.empty())
        record.ProductType = GetProductType();
    if (record.ProductSerialNumber.empty())
        record.ProductSerialNumber =
            DetectSerialNumber(ReadProfileValue(toolConfigFile, record.ProductType, "SerialNumber"));
    // Decided before the customer name lookup; an empty serial counts as typed so the user can
    // enter one.
    bool typed = record.ProductSerialNumber.empty() || IsTypedSerial(record.ProductSerialNumber);
    if (record.CustomerName.empty()) {
        // Only a registry reference is followed; any other configured text leaves the name empty
        // for the user to fill.
        std::string reference = ReadProfileValue(toolConfigFile, record.ProductType, "CustomerName");
        if (reference.find("SOFTWARE") != std::string::npos)
            record.CustomerName = ReadRegistryReference(reference);
    }
    return typed;
}

void WriteBackCustomerName(const std::string& product, const std::string& name, const std::string& toolConfigFile)
{
    std::string reference = ReadProfileValue(toolConfigFile, product, "CustomerName");
    // Same "SOFTWARE" test as in IdentifyProduct, so the name goes back to the reference it was
    // read from; a failed write is ignored.
    if (reference.find("SOFTWARE") != std::string::npos)
        WriteRegistryReference(reference, name);
}
