#include "FieldCatalogue.h"

#include "Text.h"
#include "resource.h"

#include <cstdlib>
#include <cstring>

namespace {

struct FieldControlsRow {
    const char* key;
    FieldControls controls;
};

// Control ids are those of the page templates: the customer page's by name; question n
// of a question page has its text edit, "Yes" and "No" buttons at fixed offsets from the
// page's base ids.
const FieldControlsRow kFieldControls[] = {
    {"CustomerName", IDC_CUSTOMER_NAME, 0, IDC_CUSTOMER_NAME, nullptr, false, &ReportRecord::CustomerName, nullptr, IDC_MARK_NAME, true, true, true},
    {"CustomerID", IDC_CUSTOMER_ID, 0, IDC_CUSTOMER_ID, nullptr, false, &ReportRecord::CustomerID, nullptr, IDC_MARK_ID, true, true, false},
    {"CustomerSONumber", IDC_SO_NUMBER, 0, IDC_SO_NUMBER, nullptr, false, &ReportRecord::CustomerSONumber, nullptr, IDC_MARK_SO, true, true, false},
    {"CustomerRegion", IDC_REGION, 0, IDC_REGION, "REGIONS", false, &ReportRecord::CustomerRegion, nullptr, IDC_MARK_REGION, true, false, true},
    {"ProductType", IDC_PRODUCT, 0, IDC_PRODUCT, nullptr, false, &ReportRecord::ProductType, nullptr, IDC_MARK_PRODUCT, false, true, true},
    {"ProductSerialNumber", IDC_SERIAL_DETECTED, IDC_SERIAL_TYPED, IDC_SERIAL_TYPED, nullptr, false, &ReportRecord::ProductSerialNumber, nullptr, IDC_MARK_SERIAL, true, true, true},
    {"ProductExposureHeadType", IDC_EXPOSURE_HEAD, 0, IDC_EXPOSURE_HEAD, "Exposure Head Type", true, &ReportRecord::ProductExposureHeadType, nullptr, IDC_MARK_EXPOSURE, true, false, true},
    {"ProductAutomationType", IDC_AUTOMATION_TYPE, 0, IDC_AUTOMATION_TYPE, "Automation Type", true, &ReportRecord::ProductAutomationType, nullptr, IDC_MARK_AUTOMATION, true, false, true},
    {"ProductWorkflowType", IDC_WORKFLOW_TYPE, 0, IDC_WORKFLOW_TYPE, "Workflow Type", false, &ReportRecord::ProductWorkflowType, nullptr, IDC_MARK_WORKFLOW, true, false, true},
    {"ProductWorkflowSoftwareVersion", IDC_WORKFLOW_VERSION, 0, IDC_WORKFLOW_VERSION, nullptr, false, &ReportRecord::ProductWorkflowSoftwareVersion, nullptr, IDC_MARK_VERSION, true, true, false},
    {"InstallationStart", IDC_START_DATE, 0, IDC_START_DATE, nullptr, false, &ReportRecord::InstallationStart, nullptr, IDC_MARK_START, false, false, true},
    {"InstallationEnd", IDC_END_DATE, 0, IDC_END_DATE, nullptr, false, &ReportRecord::InstallationEnd, nullptr, IDC_MARK_END, false, false, true},
    {"InstallationDuration", IDC_DURATION, 0, IDC_DURATION, nullptr, false, &ReportRecord::InstallationDuration, nullptr, IDC_MARK_DURATION, true, false, true},
    {"InstallationTeamMember1", IDC_MEMBER1, 0, IDC_MEMBER1, nullptr, false, &ReportRecord::InstallationTeamMember1, nullptr, IDC_MARK_MEMBER1, true, true, true},
    {"InstallationTeamMember2", IDC_MEMBER2, 0, IDC_MEMBER2, nullptr, false, &ReportRecord::InstallationTeamMember2, nullptr, IDC_MARK_MEMBER2, true, true, false},
    {"InstallationTeamMember3", IDC_MEMBER3, 0, IDC_MEMBER3, nullptr, false, &ReportRecord::InstallationTeamMember3, nullptr, IDC_MARK_MEMBER3, true, true, false},
    {"InstallationTeamMember1DoneFlag", IDC_DONE1, 0, IDC_DONE1, nullptr, false, &ReportRecord::InstallationTeamMember1DoneFlag, nullptr, 0, false, false, false},
    {"InstallationTeamMember2DoneFlag", IDC_DONE2, 0, IDC_DONE2, nullptr, false, &ReportRecord::InstallationTeamMember2DoneFlag, nullptr, 0, false, false, false},
    {"InstallationTeamMember3DoneFlag", IDC_DONE3, 0, IDC_DONE3, nullptr, false, &ReportRecord::InstallationTeamMember3DoneFlag, nullptr, 0, false, false, false},
    {"InstallationSummary", IDC_SUMMARY, 0, IDC_SUMMARY, nullptr, false, &ReportRecord::InstallationSummary, nullptr, IDC_MARK_SUMMARY, true, false, false},
    {"GeneralQ1Text", IDC_GENERAL_TEXT_BASE + 1, 0, IDC_GENERAL_TEXT_BASE + 1, nullptr, false, &ReportRecord::GeneralQ1Text, nullptr, 0, false, false, false},
    {"GeneralQ2Text", IDC_GENERAL_TEXT_BASE + 2, 0, IDC_GENERAL_TEXT_BASE + 2, nullptr, false, &ReportRecord::GeneralQ2Text, nullptr, 0, false, false, false},
    {"GeneralQ3Text", IDC_GENERAL_TEXT_BASE + 3, 0, IDC_GENERAL_TEXT_BASE + 3, nullptr, false, &ReportRecord::GeneralQ3Text, nullptr, 0, false, false, false},
    {"GeneralQ4Text", IDC_GENERAL_TEXT_BASE + 4, 0, IDC_GENERAL_TEXT_BASE + 4, nullptr, false, &ReportRecord::GeneralQ4Text, nullptr, 0, false, false, false},
    {"GeneralQ5Text", IDC_GENERAL_TEXT_BASE + 5, 0, IDC_GENERAL_TEXT_BASE + 5, nullptr, false, &ReportRecord::GeneralQ5Text, nullptr, 0, false, false, false},
    {"GeneralQ6Text", IDC_GENERAL_TEXT_BASE + 6, 0, IDC_GENERAL_TEXT_BASE + 6, nullptr, false, &ReportRecord::GeneralQ6Text, nullptr, 0, false, false, false},
    {"GeneralQ7Text", IDC_GENERAL_TEXT_BASE + 7, 0, IDC_GENERAL_TEXT_BASE + 7, nullptr, false, &ReportRecord::GeneralQ7Text, nullptr, 0, false, false, false},
    {"GeneralQ1YN", IDC_GENERAL_YES_BASE + 1, IDC_GENERAL_NO_BASE + 1, IDC_GENERAL_TEXT_BASE + 1, nullptr, false, nullptr, &ReportRecord::GeneralQ1YN, 0, false, false, false},
    {"GeneralQ2YN", IDC_GENERAL_YES_BASE + 2, IDC_GENERAL_NO_BASE + 2, IDC_GENERAL_TEXT_BASE + 2, nullptr, false, nullptr, &ReportRecord::GeneralQ2YN, 0, false, false, false},
    {"GeneralQ3YN", IDC_GENERAL_YES_BASE + 3, IDC_GENERAL_NO_BASE + 3, IDC_GENERAL_TEXT_BASE + 3, nullptr, false, nullptr, &ReportRecord::GeneralQ3YN, 0, false, false, false},
    {"GeneralQ4YN", IDC_GENERAL_YES_BASE + 4, IDC_GENERAL_NO_BASE + 4, IDC_GENERAL_TEXT_BASE + 4, nullptr, false, nullptr, &ReportRecord::GeneralQ4YN, 0, false, false, false},
    {"GeneralQ5YN", IDC_GENERAL_YES_BASE + 5, IDC_GENERAL_NO_BASE + 5, IDC_GENERAL_TEXT_BASE + 5, nullptr, false, nullptr, &ReportRecord::GeneralQ5YN, 0, false, false, false},
    {"GeneralQ6YN", IDC_GENERAL_YES_BASE + 6, IDC_GENERAL_NO_BASE + 6, IDC_GENERAL_TEXT_BASE + 6, nullptr, false, nullptr, &ReportRecord::GeneralQ6YN, 0, false, false, false},
    {"HardwareQ1Text", IDC_HARDWARE_TEXT_BASE + 1, 0, IDC_HARDWARE_TEXT_BASE + 1, nullptr, false, &ReportRecord::HardwareQ1Text, nullptr, 0, false, false, false},
    {"HardwareQ2Text", IDC_HARDWARE_TEXT_BASE + 2, 0, IDC_HARDWARE_TEXT_BASE + 2, nullptr, false, &ReportRecord::HardwareQ2Text, nullptr, 0, false, false, false},
    {"HardwareQ3Text", IDC_HARDWARE_TEXT_BASE + 3, 0, IDC_HARDWARE_TEXT_BASE + 3, nullptr, false, &ReportRecord::HardwareQ3Text, nullptr, 0, false, false, false},
    {"HardwareQ4Text", IDC_HARDWARE_TEXT_BASE + 4, 0, IDC_HARDWARE_TEXT_BASE + 4, nullptr, false, &ReportRecord::HardwareQ4Text, nullptr, 0, false, false, false},
    {"HardwareQ5Text", IDC_HARDWARE_TEXT_BASE + 5, 0, IDC_HARDWARE_TEXT_BASE + 5, nullptr, false, &ReportRecord::HardwareQ5Text, nullptr, 0, false, false, false},
    {"HardwareQ6Text", IDC_HARDWARE_TEXT_BASE + 6, 0, IDC_HARDWARE_TEXT_BASE + 6, nullptr, false, &ReportRecord::HardwareQ6Text, nullptr, 0, false, false, false},
    {"HardwareQ7Text", IDC_HARDWARE_TEXT_BASE + 7, 0, IDC_HARDWARE_TEXT_BASE + 7, nullptr, false, &ReportRecord::HardwareQ7Text, nullptr, 0, false, false, false},
    {"HardwareQ1YN", IDC_HARDWARE_YES_BASE + 1, IDC_HARDWARE_NO_BASE + 1, IDC_HARDWARE_TEXT_BASE + 1, nullptr, false, nullptr, &ReportRecord::HardwareQ1YN, 0, false, false, false},
    {"HardwareQ2YN", IDC_HARDWARE_YES_BASE + 2, IDC_HARDWARE_NO_BASE + 2, IDC_HARDWARE_TEXT_BASE + 2, nullptr, false, nullptr, &ReportRecord::HardwareQ2YN, 0, false, false, false},
    {"HardwareQ3YN", IDC_HARDWARE_YES_BASE + 3, IDC_HARDWARE_NO_BASE + 3, IDC_HARDWARE_TEXT_BASE + 3, nullptr, false, nullptr, &ReportRecord::HardwareQ3YN, 0, false, false, false},
    {"HardwareQ4YN", IDC_HARDWARE_YES_BASE + 4, IDC_HARDWARE_NO_BASE + 4, IDC_HARDWARE_TEXT_BASE + 4, nullptr, false, nullptr, &ReportRecord::HardwareQ4YN, 0, false, false, false},
    {"HardwareQ5YN", IDC_HARDWARE_YES_BASE + 5, IDC_HARDWARE_NO_BASE + 5, IDC_HARDWARE_TEXT_BASE + 5, nullptr, false, nullptr, &ReportRecord::HardwareQ5YN, 0, false, false, false},
    {"HardwareQ6YN", IDC_HARDWARE_YES_BASE + 6, IDC_HARDWARE_NO_BASE + 6, IDC_HARDWARE_TEXT_BASE + 6, nullptr, false, nullptr, &ReportRecord::HardwareQ6YN, 0, false, false, false},
    {"HardwareQ7YN", IDC_HARDWARE_YES_BASE + 7, IDC_HARDWARE_NO_BASE + 7, IDC_HARDWARE_TEXT_BASE + 7, nullptr, false, nullptr, &ReportRecord::HardwareQ7YN, 0, false, false, false},
    {"SoftwareQ1Text", IDC_SOFTWARE_TEXT_BASE + 1, 0, IDC_SOFTWARE_TEXT_BASE + 1, nullptr, false, &ReportRecord::SoftwareQ1Text, nullptr, 0, false, false, false},
    {"SoftwareQ2Text", IDC_SOFTWARE_TEXT_BASE + 2, 0, IDC_SOFTWARE_TEXT_BASE + 2, nullptr, false, &ReportRecord::SoftwareQ2Text, nullptr, 0, false, false, false},
    {"SoftwareQ3Text", IDC_SOFTWARE_TEXT_BASE + 3, 0, IDC_SOFTWARE_TEXT_BASE + 3, nullptr, false, &ReportRecord::SoftwareQ3Text, nullptr, 0, false, false, false},
    {"SoftwareQ4Text", IDC_SOFTWARE_TEXT_BASE + 4, 0, IDC_SOFTWARE_TEXT_BASE + 4, nullptr, false, &ReportRecord::SoftwareQ4Text, nullptr, 0, false, false, false},
    {"SoftwareQ5Text", IDC_SOFTWARE_TEXT_BASE + 5, 0, IDC_SOFTWARE_TEXT_BASE + 5, nullptr, false, &ReportRecord::SoftwareQ5Text, nullptr, 0, false, false, false},
    {"SoftwareQ6Text", IDC_SOFTWARE_TEXT_BASE + 6, 0, IDC_SOFTWARE_TEXT_BASE + 6, nullptr, false, &ReportRecord::SoftwareQ6Text, nullptr, 0, false, false, false},
    {"SoftwareQ7Text", IDC_SOFTWARE_TEXT_BASE + 7, 0, IDC_SOFTWARE_TEXT_BASE + 7, nullptr, false, &ReportRecord::SoftwareQ7Text, nullptr, 0, false, false, false},
    {"SoftwareQ1YN", IDC_SOFTWARE_YES_BASE + 1, IDC_SOFTWARE_NO_BASE + 1, IDC_SOFTWARE_TEXT_BASE + 1, nullptr, false, nullptr, &ReportRecord::SoftwareQ1YN, 0, false, false, false},
    {"SoftwareQ2YN", IDC_SOFTWARE_YES_BASE + 2, IDC_SOFTWARE_NO_BASE + 2, IDC_SOFTWARE_TEXT_BASE + 2, nullptr, false, nullptr, &ReportRecord::SoftwareQ2YN, 0, false, false, false},
    {"SoftwareQ3YN", IDC_SOFTWARE_YES_BASE + 3, IDC_SOFTWARE_NO_BASE + 3, IDC_SOFTWARE_TEXT_BASE + 3, nullptr, false, nullptr, &ReportRecord::SoftwareQ3YN, 0, false, false, false},
    {"SoftwareQ4YN", IDC_SOFTWARE_YES_BASE + 4, IDC_SOFTWARE_NO_BASE + 4, IDC_SOFTWARE_TEXT_BASE + 4, nullptr, false, nullptr, &ReportRecord::SoftwareQ4YN, 0, false, false, false},
    {"SoftwareQ5YN", IDC_SOFTWARE_YES_BASE + 5, IDC_SOFTWARE_NO_BASE + 5, IDC_SOFTWARE_TEXT_BASE + 5, nullptr, false, nullptr, &ReportRecord::SoftwareQ5YN, 0, false, false, false},
    {"SoftwareQ6YN", IDC_SOFTWARE_YES_BASE + 6, IDC_SOFTWARE_NO_BASE + 6, IDC_SOFTWARE_TEXT_BASE + 6, nullptr, false, nullptr, &ReportRecord::SoftwareQ6YN, 0, false, false, false},
    {"SoftwareQ7YN", IDC_SOFTWARE_YES_BASE + 7, IDC_SOFTWARE_NO_BASE + 7, IDC_SOFTWARE_TEXT_BASE + 7, nullptr, false, nullptr, &ReportRecord::SoftwareQ7YN, 0, false, false, false},
    {"PerformanceQ1Text", IDC_PERFORMANCE_TEXT_BASE + 1, 0, IDC_PERFORMANCE_TEXT_BASE + 1, nullptr, false, &ReportRecord::PerformanceQ1Text, nullptr, 0, false, false, false},
    {"PerformanceQ2Text", IDC_PERFORMANCE_TEXT_BASE + 2, 0, IDC_PERFORMANCE_TEXT_BASE + 2, nullptr, false, &ReportRecord::PerformanceQ2Text, nullptr, 0, false, false, false},
    {"PerformanceQ3Text", IDC_PERFORMANCE_TEXT_BASE + 3, 0, IDC_PERFORMANCE_TEXT_BASE + 3, nullptr, false, &ReportRecord::PerformanceQ3Text, nullptr, 0, false, false, false},
    {"PerformanceQ4Text", IDC_PERFORMANCE_TEXT_BASE + 4, 0, IDC_PERFORMANCE_TEXT_BASE + 4, nullptr, false, &ReportRecord::PerformanceQ4Text, nullptr, 0, false, false, false},
    {"PerformanceQ5Text", IDC_PERFORMANCE_TEXT_BASE + 5, 0, IDC_PERFORMANCE_TEXT_BASE + 5, nullptr, false, &ReportRecord::PerformanceQ5Text, nullptr, 0, false, false, false},
    {"PerformanceQ6Text", IDC_PERFORMANCE_TEXT_BASE + 6, 0, IDC_PERFORMANCE_TEXT_BASE + 6, nullptr, false, &ReportRecord::PerformanceQ6Text, nullptr, 0, false, false, false},
    {"PerformanceQ1YN", IDC_PERFORMANCE_YES_BASE + 1, IDC_PERFORMANCE_NO_BASE + 1, IDC_PERFORMANCE_TEXT_BASE + 1, nullptr, false, nullptr, &ReportRecord::PerformanceQ1YN, 0, false, false, false},
    {"PerformanceQ2YN", IDC_PERFORMANCE_YES_BASE + 2, IDC_PERFORMANCE_NO_BASE + 2, IDC_PERFORMANCE_TEXT_BASE + 2, nullptr, false, nullptr, &ReportRecord::PerformanceQ2YN, 0, false, false, false},
    {"PerformanceQ3YN", IDC_PERFORMANCE_YES_BASE + 3, IDC_PERFORMANCE_NO_BASE + 3, IDC_PERFORMANCE_TEXT_BASE + 3, nullptr, false, nullptr, &ReportRecord::PerformanceQ3YN, 0, false, false, false},
    {"PerformanceQ4YN", IDC_PERFORMANCE_YES_BASE + 4, IDC_PERFORMANCE_NO_BASE + 4, IDC_PERFORMANCE_TEXT_BASE + 4, nullptr, false, nullptr, &ReportRecord::PerformanceQ4YN, 0, false, false, false},
    {"PerformanceQ5YN", IDC_PERFORMANCE_YES_BASE + 5, IDC_PERFORMANCE_NO_BASE + 5, IDC_PERFORMANCE_TEXT_BASE + 5, nullptr, false, nullptr, &ReportRecord::PerformanceQ5YN, 0, false, false, false},
    {"PerformanceQ6YN", IDC_PERFORMANCE_YES_BASE + 6, IDC_PERFORMANCE_NO_BASE + 6, IDC_PERFORMANCE_TEXT_BASE + 6, nullptr, false, nullptr, &ReportRecord::PerformanceQ6YN, 0, false, false, false},
};

// The portable rows, each joined with its controls. A field without controls is a
// programming error that every start would meet at once.
std::vector<FieldInfo> JoinFields()
{
    std::vector<FieldInfo> fields;
    fields.reserve(kReportFieldDefCount);
    for (std::size_t i = 0; i < kReportFieldDefCount; ++i) {
        const ReportFieldDef& def = kReportFieldDefs[i];
        const FieldControlsRow* row = nullptr;
        for (const FieldControlsRow& candidate : kFieldControls)
            if (std::strcmp(candidate.key, def.key) == 0)
                row = &candidate;
        if (row == nullptr)
            std::abort();
        fields.push_back(FieldInfo{def, row->controls});
    }
    return fields;
}

}  // namespace

const std::vector<FieldInfo>& ReportFields()
{
    static const std::vector<FieldInfo> fields = JoinFields();
    return fields;
}

const FieldInfo* FindField(const std::string& key)
{
    for (const FieldInfo& field : ReportFields())
        if (key == field.key)
            return &field;
    return nullptr;
}

bool IsFieldFilled(const FieldInfo& field, const ReportRecord& record)
{
    if (field.kind == FieldKind::YesNo)
        return IsAnswerGiven(record.*field.answer);
    return IsTextFilled(field, record.*field.text);
}

MissingField FindMissingMandatoryField(const ReportRecord& record)
{
    MissingField result;
    for (const FieldInfo& field : ReportFields()) {
        if (!field.mandatory || IsFieldFilled(field, record))
            continue;
        result.missing = true;
        result.page = field.page;
        result.control = field.focusControl;
        result.key = field.key;
        break;
    }
    return result;
}

bool IsMakerName(const std::string& name)
{
    return ToLower(name) == "velmora";
}

bool PassesSubmitChecks(const ReportRecord& record)
{
    return !IsMakerName(record.CustomerName) && !FindMissingMandatoryField(record).missing;
}
