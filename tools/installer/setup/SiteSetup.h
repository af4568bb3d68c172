#pragma once
// The site values of a workstation set-up from an MSI: which device model, site
// configuration and collector package get installed, and whether they fit together.
// The same rules and texts as the NSIS installer's, so both refuse the same sites.
#include <string>

struct SiteRequest {
    std::string product;      // PRODUCT, empty: the installed model, else the sample's
    std::string config;       // CONFIG, a full path, empty: the installed one, else the sample
    std::string package;      // PACKAGE, a full path, empty: the installed one, else the sample
    std::string supportCert;  // SUPPORTCERT, a full path, empty: none given
    std::string ftpTls;       // FTPTLS: required, none or empty
    std::string installedProduct;  // "Product" of the program's registry key, if any
    std::string programFolder;     // where the set-up installs, e.g. C:\Velmora\Corvida
    std::string sampleConfig;      // readable copies of the samples the set-up carries
    std::string samplePackage;
};

struct SiteChoice {
    std::string refusal;        // empty when the values fit together, else why not
    std::string product;
    std::string packageName;    // "PackageName" of the model's section
    // What to install: a file to copy, or empty to keep the installed one. The samples
    // are named by the paths of SiteRequest.
    std::string configSource;
    std::string packageSource;
};

SiteChoice ResolveSite(const SiteRequest& request);

// Empty when no program of `programFolder` is in use, else the reason: a running program
// or library can be neither replaced nor removed, and the set-up must not stop half-way.
std::string ProgramInUse(const std::string& programFolder);

// Empty when `package` collects files and among them the report Data\Corvidadata.ini of
// `programFolder`, else the reason; `shownAs` names the package in that reason.
std::string PackageProblem(const std::string& package, const std::string& shownAs, const std::string& programFolder);

// Bytes as hexadecimal text and back (false for text that is not such): files travel in a
// deferred action's data this way.
std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& text, std::string& bytes);

// The fields of a deferred action's data: joined by, and split at, tab characters.
std::string JoinFields(const std::initializer_list<std::string>& fields);
std::string Field(const std::string& joined, int index);
