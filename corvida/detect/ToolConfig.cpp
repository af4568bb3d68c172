/*
 * Reads values from the site configuration file: its version, and the numbered choice lists of the
 * customer page, whose section names can carry the model.
 */
#include "ToolConfig.h"

const char* const kToolConfigFile = ".\\Corvida.ini";

std::string GetToolConfigVersion()
{
    return ReadProfileValue(kToolConfigFile, "Corvida INFO", "INIVersion");
}

ChoiceList FillChoiceList(const std::string& section, const std::string& file)
{
    ChoiceList list;
    std::string value = ReadProfileValue(file, section, "1");
    if (value.empty()) {
        // No entries: the list does not apply to this site or model.
        list.entries.push_back(".");
        list.applicable = false;
        return list;
    }
    list.entries.push_back(" Select ...");
    // Keys are read from "1" upward and the loop stops at the first empty value, so entries after
    // a gap are never shown.
    for (int n = 1; !(value = ReadProfileValue(file, section, std::to_string(n))).empty(); ++n)
        list.entries.push_back(value);
    list.applicable = true;
    return list;
}

std::string ChoiceListSection(const std::string& title, bool perProduct, const std::string& product)
{
    // Example: title "Automation Type" for a per-model list and product "X" gives section
    // "Automation Type X".
    return perProduct ? title + " " + product : title;
}
