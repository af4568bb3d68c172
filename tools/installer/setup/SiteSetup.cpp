/*
 * Decides which device model, site configuration and collector package a workstation set-up
 * installs, and refuses a combination that does not fit. ResolveSite first checks the options and
 * the named files, then takes the model, the configuration and the package in that order, each
 * from the one given, else the installed one, else the sample; the package check comes last.
 * ProgramInUse is a separate test that the custom actions call. JoinFields with Field, and ToHex
 * with FromHex, are how the chosen files travel in a deferred action's data: a tab-separated list
 * whose file fields are hexadecimal, so no field may hold a tab itself.
 */
#include "SiteSetup.h"

#include "FileTree.h"
#include "Handles.h"
#include "Profile.h"
#include "ReportPackage.h"
#include "SetupItems.h"
#include "Text.h"

#include <windows.h>

#include <vector>

namespace {

// The value of `key` in `section`, passed through Trim, so the emptiness tests below see it as
// Trim leaves it.
std::string Profile(const std::string& file, const std::string& section, const char* key)
{
    return Trim(ReadProfileValue(file, section, key));
}

}  // namespace

// Hands on to ReportPackageProblem, whose last two parameters come in the other order.
std::string PackageProblem(const std::string& package, const std::string& shownAs, const std::string& programFolder)
{
    return ReportPackageProblem(package, programFolder, shownAs);
}

// Walks kPrograms in order. A file that is missing is skipped, as on a first install, and the
// reason names the first program that cannot be opened.
std::string ProgramInUse(const std::string& programFolder)
{
    for (const char* program : setup_items::kPrograms) {
        const std::string path = programFolder + "\\" + program;
        if (!FileExists(path))
            continue;
        // A running program cannot be opened for writing (the NSIS installer's test too).
        const FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // Any failure to open counts as in use; the error is not looked at.
        if (!file)
            return std::string(program) + " is in use: close Corvida and the collector and start again.";
    }
    return "";
}

// Inputs are checked before anything is chosen, so a refusal names the first bad input. Each early
// return carries only `refusal`; the other fields stay empty.
SiteChoice ResolveSite(const SiteRequest& request)
{
    SiteChoice choice;
    const std::string installedConfig = request.programFolder + "\\" + setup_items::kSampleConfig;

    // A TLS choice that is not understood would leave the site without the protection asked for.
    const std::string tls = ToLower(request.ftpTls);
    // The comparison ignores case and an empty value means not given: "Required" passes, "yes" is
    // refused.
    if (!tls.empty() && tls != "required" && tls != "none") {
        choice.refusal = "Unknown option value FTPTLS=" + request.ftpTls + " (required or none).";
        return choice;
    }
    if (!request.supportCert.empty() && !FileExists(request.supportCert)) {
        choice.refusal = "The support centre's certificate " + request.supportCert + " does not exist.";
        return choice;
    }
    if (!request.config.empty() && !FileExists(request.config)) {
        choice.refusal = "The site configuration " + request.config + " does not exist.";
        return choice;
    }
    if (!request.package.empty() && !FileExists(request.package)) {
        choice.refusal = "The collector package " + request.package + " does not exist.";
        return choice;
    }

    // An upgrade keeps the model already set up unless another one is given.
    choice.product = !request.product.empty()          ? request.product
                     : !request.installedProduct.empty() ? request.installedProduct
                                                          : setup_items::kSampleProduct;

    // The configuration: the one given, else the one installed, else the sample.
    std::string config;
    std::string configShown;
    if (!request.config.empty()) {
        choice.configSource = config = configShown = request.config;
    } else if (FileExists(installedConfig)) {
        // configSource stays empty, which tells the deferred action to keep the installed file;
        // its PackageName is still read from it.
        config = configShown = installedConfig;
    } else {
        // This is the temporary copy's path; CheckSite turns a source equal to it into "*",
        // meaning the sample.
        choice.configSource = config = request.sampleConfig;
        configShown = std::string("(the sample ") + setup_items::kSampleConfig + ")";
    }
    // Read from the model's section of whichever configuration was taken: PRODUCT=X with a
    // configuration that has no [X] section is refused here.
    choice.packageName = Profile(config, choice.product, "PackageName");
    if (choice.packageName.empty()) {
        choice.refusal = "The site configuration " + configShown + " has no section [" + choice.product +
                         "] with a PackageName, so the report could not be submitted. Give the device model "
                         "with PRODUCT= or a matching configuration with CONFIG=.";
        return choice;
    }

    // The package: the one given, else the one installed, else the sample.
    const std::string installedPackage = request.programFolder + "\\Current\\Package_" + choice.packageName + ".ini";
    // The installed package's name comes from PackageName, so the configuration has to be resolved
    // first.
    std::string package;
    std::string packageShown;
    if (!request.package.empty()) {
        choice.packageSource = package = packageShown = request.package;
    } else if (FileExists(installedPackage)) {
        package = packageShown = installedPackage;
    } else if (choice.packageName == setup_items::kSamplePackage) {
        // The sample is used only when the configuration names the sample's own package.
        choice.packageSource = package = request.samplePackage;
        packageShown = std::string("(the sample Package_") + setup_items::kSamplePackage + ".ini)";
    } else {
        choice.refusal = "The site configuration names the collector package '" + choice.packageName + "' for '" +
                         choice.product + "', but no package file was given (PACKAGE=...).";
        return choice;
    }
    // A package that does not collect the report would have it deleted after a "sent" upload.
    choice.refusal = PackageProblem(package, packageShown, request.programFolder);
    // `refusal` is overwritten, often with an empty text; no earlier refusal is lost because each
    // one returned.
    return choice;
}

// A tab goes between fields and none before the first, so empty fields keep their place: {"a", "",
// "b"} gives "a\t\tb".
std::string JoinFields(const std::initializer_list<std::string>& fields)
{
    std::string joined;
    bool first = true;
    for (const std::string& field : fields) {
        joined += (first ? "" : "\t") + field;
        first = false;
    }
    return joined;
}

// Skips `index` tabs. An index past the last field gives "", just like an empty field: for
// "a\t\tb", index 2 gives "b", 1 gives "" and 3 gives "".
std::string Field(const std::string& joined, int index)
{
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = joined.find('\t', start);
        if (start == std::string::npos)
            return "";
        ++start;
    }
    const size_t end = joined.find('\t', start);
    return joined.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Two uppercase digits per byte, the high half first: bytes 0x0A and 0xFF give "0AFF". The
// unsigned char keeps `c >> 4` within the table for bytes of 0x80 and above.
std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Accepts only uppercase digits, as ToHex writes them, so "0aff" fails, and so does text of odd
// length. On a failure part way through, `bytes` keeps what was already decoded; callers go by the
// return value.
bool FromHex(const std::string& text, std::string& bytes)
{
    auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    bytes.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}
