/*
 * Holds the report window's fixed message texts, the tab and title texts, and small string
 * decisions that need no window calls.
 */
#include "PageLogic.h"

#include <cctype>
#include <cstdio>

const char* const kSaveQuestion = "Do you want to save the changes in the installation report?";
const char* const kMakerNameRefused = "Customer name cannot be Velmora.";
const char* const kMandatoryMissing =
    "You must fill in all mandatory fields (marked with asterisk) before you submit the report.";
const char* const kSentMessage = "The installation report has been sent to Velmora.\nThe Corvida will now be closed.";
const char* const kFailedMessage =
    " Submission of form to Velmora has failed-connection to FTP server was not established.\n"
    " A submission will be performed automatically when the FTP server is accessible.\n\n"
    " The Corvida will now be closed.";
const char* const kDateRefused = "Missing or invalid value in the Date field.";
const char* const kSaveFailedKept =
    "The installation report could not be saved. Your changes are kept and will be offered again when "
    "Corvida next starts.";
const char* const kSaveFailedLost =
    "The installation report could not be saved, and your changes could not be kept either.\n"
    "Please keep Corvida open, make room on the disk or check the folder's permissions, and save again.";

std::string SavepointQuestion(const std::string& when)
{
    return "Corvida was not closed properly last time. Changes made to the installation report until " + when +
           " were not saved, but were kept.\n\nDo you want to restore these changes?";
}

std::string DamagedSavepointMessage(const std::string& aside)
{
    std::string text = "Changes kept from the last session cannot be read and are not restored.";
    // An empty `aside` drops the sentence about where the changes were moved.
    if (!aside.empty())
        text += " They were set aside as \"" + aside + "\".";
    return text + "\nThe installation report opens as it was last saved.";
}

const char* const kTabTexts[kReportPageCount] = {"Customer", "General", "Hardware", "Software", "Performance"};

namespace {
std::string Lower(const std::string& text)
{
    std::string out = text;
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

InvalidCharacter FindInvalidCharacter(const std::string& text, bool refuseStar)
{
    InvalidCharacter result;
    // An empty text is refused with character left at 0, so callers must check `refused`, not only
    // `character`.
    if (text.empty()) {
        result.refused = true;
        return result;
    }
    static const char kRefused[] = {'/', '\\', '|', '?', ':', '\'', '<', '>', '~', '%'};
    for (char c : kRefused)
        if (text.find(c) != std::string::npos)
            result.character = c;
    // A star, when refused, overrides every other character found.
    if (refuseStar && text.find('*') != std::string::npos)
        result.character = '*';
    result.refused = result.character != 0;
    return result;
}

std::string InvalidCharacterMessage(char character)
{
    char text[128];
    // A one-character string is built so that snprintf can print the character with %s.
    char shown[2] = {character, '\0'};
    std::snprintf(text, sizeof(text), "Invalid character '%s' in File Format field.", shown);
    return text;
}

bool MarkerShowsAsterisk(const std::string& value)
{
    // The list placeholder, which begins with a space, counts as empty.
    return value == " Select ..." || value.empty();
}

int FindChoiceEntry(const std::vector<std::string>& entries, const std::string& value)
{
    if (value.empty())
        return -1;
    std::string wanted = Lower(value);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == " Select ...")
            continue;
        // A prefix match without regard to case. For example, "wi" finds "Windows" at its index.
        // An entry shorter than the value never matches.
        if (Lower(entries[i]).compare(0, wanted.size(), wanted) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::string WindowTitleForPage(int page)
{
    static const char* const kTitleParts[kReportPageCount] = {"Customer information", "General information",
                                               "Hardware information", "Software information",
                                               "Performance information"};
    // An index out of range, such as -1, gives "Corvida - Empty". Index 2 gives "Corvida -
    // Hardware information".
    const char* part = (page >= 0 && page < kReportPageCount) ? kTitleParts[page] : "Empty";
    char text[128];
    std::snprintf(text, sizeof(text), "%s - %s", "Corvida", part);
    return text;
}

std::string BuildHelpText()
{
    static const char* const kParagraphs[7] = {
        "An installation report provides specific information about the installation and about problems that "
        "may occur during the installation process. Accurate and complete installation reports are essential "
        "for a better understanding of installation issues and for improving products and installation "
        "procedures.",
        "The Corvida located on the machine is an easy and intuitive mechanism for filling and sending the "
        "installation report to Velmora.",
        "The requested information includes details of the customer, the product, the installation itself, and "
        "questions regarding the hardware, the software and the performance of the machine.",
        "You simply type the requested information in the appropriate fields, and click Submit to send the form "
        "to Velmora.",
        "You can fill in the information all at once or click Save to save the form and complete it at a later "
        "time.",
        "A reminder will pop up to remind you to fill the form. You can activate the Corvida from the reminder, "
        "from the Corvida icon on the desktop, or from the Start menu.",
        "Once you click Submit, the form is sent to Velmora, the shortcuts are removed from the desktop and Start "
        "menu, and the reminder stops.",
    };
    std::string text;
    for (int i = 0; i < 7; ++i) {
        text += kParagraphs[i];
        // The separator goes after each of the first six paragraphs only, so the text does not end
        // with a blank line.
        if (i < 6)
            text += " \n\n";
    }
    return text;
}
