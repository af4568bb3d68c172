#include "ReportFields.h"

const ReportFieldDef kReportFieldDefs[] = {
    {"CustomerName", "GroupCustomer", FieldKind::Text, 256, true, PageCustomer, 0, "Customer Name"},
    {"CustomerID", "GroupCustomer", FieldKind::Text, 256, false, PageCustomer, 0, "Customer ID"},
    {"CustomerSONumber", "GroupCustomer", FieldKind::Text, 256, false, PageCustomer, 0, "SO Number"},
    {"CustomerRegion", "GroupCustomer", FieldKind::Choice, 256, true, PageCustomer, 0, "Region"},
    {"ProductType", "GroupProduct", FieldKind::Text, 256, true, PageCustomer, 0, "Product"},
    {"ProductSerialNumber", "GroupProduct", FieldKind::Text, 256, true, PageCustomer, 0, "Serial Number"},
    {"ProductExposureHeadType", "GroupProduct", FieldKind::Choice, 256, true, PageCustomer, 0, "Exposure Head Type"},
    {"ProductAutomationType", "GroupProduct", FieldKind::Choice, 256, true, PageCustomer, 0, "Automation Type"},
    {"ProductWorkflowType", "GroupProduct", FieldKind::Choice, 256, true, PageCustomer, 0, "Workflow Type"},
    {"ProductWorkflowSoftwareVersion", "GroupProduct", FieldKind::Text, 256, false, PageCustomer, 0, "Workflow Software Version"},
    {"InstallationStart", "GroupInstallation", FieldKind::Date, 256, false, PageCustomer, 0, "Installation Start"},
    {"InstallationEnd", "GroupInstallation", FieldKind::Date, 256, false, PageCustomer, 0, "Installation End"},
    {"InstallationDuration", "GroupInstallation", FieldKind::Text, 256, true, PageCustomer, 0, "Duration of Output Device Installation (days):"},
    {"InstallationTeamMember1", "GroupInstallation", FieldKind::Text, 256, true, PageCustomer, 0, "Name"},
    {"InstallationTeamMember2", "GroupInstallation", FieldKind::Text, 256, false, PageCustomer, 0, "Name"},
    {"InstallationTeamMember3", "GroupInstallation", FieldKind::Text, 256, false, PageCustomer, 0, "Name"},
    {"InstallationTeamMember1DoneFlag", "GroupInstallation", FieldKind::DoneFlag, 6, false, PageCustomer, 0, "Done"},
    {"InstallationTeamMember2DoneFlag", "GroupInstallation", FieldKind::DoneFlag, 6, false, PageCustomer, 0, "Done"},
    {"InstallationTeamMember3DoneFlag", "GroupInstallation", FieldKind::DoneFlag, 6, false, PageCustomer, 0, "Done"},
    {"InstallationSummary", "GroupInstallation", FieldKind::Text, 1026, false, PageCustomer, 0, "Installation Summary"},
    {"GeneralQ1Text", "GroupGeneral", FieldKind::Text, 1025, false, PageGeneral, 1, ""},
    {"GeneralQ2Text", "GroupGeneral", FieldKind::Text, 1025, false, PageGeneral, 2, ""},
    {"GeneralQ3Text", "GroupGeneral", FieldKind::Text, 1025, false, PageGeneral, 3, ""},
    {"GeneralQ4Text", "GroupGeneral", FieldKind::Text, 1025, false, PageGeneral, 4, ""},
    {"GeneralQ5Text", "GroupGeneral", FieldKind::Text, 1025, false, PageGeneral, 5, ""},
    {"GeneralQ6Text", "GroupGeneral", FieldKind::Text, 1025, false, PageGeneral, 6, ""},
    {"GeneralQ7Text", "GroupGeneral", FieldKind::Text, 1025, false, PageGeneral, 7, ""},
    {"GeneralQ1YN", "GroupGeneral", FieldKind::YesNo, 0, true, PageGeneral, 1, ""},
    {"GeneralQ2YN", "GroupGeneral", FieldKind::YesNo, 0, true, PageGeneral, 2, ""},
    {"GeneralQ3YN", "GroupGeneral", FieldKind::YesNo, 0, true, PageGeneral, 3, ""},
    {"GeneralQ4YN", "GroupGeneral", FieldKind::YesNo, 0, true, PageGeneral, 4, ""},
    {"GeneralQ5YN", "GroupGeneral", FieldKind::YesNo, 0, true, PageGeneral, 5, ""},
    {"GeneralQ6YN", "GroupGeneral", FieldKind::YesNo, 0, true, PageGeneral, 6, ""},
    {"HardwareQ1Text", "GroupHardware", FieldKind::Text, 1025, false, PageHardware, 1, ""},
    {"HardwareQ2Text", "GroupHardware", FieldKind::Text, 1025, false, PageHardware, 2, ""},
    {"HardwareQ3Text", "GroupHardware", FieldKind::Text, 1025, false, PageHardware, 3, ""},
    {"HardwareQ4Text", "GroupHardware", FieldKind::Text, 1025, false, PageHardware, 4, ""},
    {"HardwareQ5Text", "GroupHardware", FieldKind::Text, 1025, false, PageHardware, 5, ""},
    {"HardwareQ6Text", "GroupHardware", FieldKind::Text, 1025, false, PageHardware, 6, ""},
    {"HardwareQ7Text", "GroupHardware", FieldKind::Text, 1025, false, PageHardware, 7, ""},
    {"HardwareQ1YN", "GroupHardware", FieldKind::YesNo, 0, true, PageHardware, 1, ""},
    {"HardwareQ2YN", "GroupHardware", FieldKind::YesNo, 0, true, PageHardware, 2, ""},
    {"HardwareQ3YN", "GroupHardware", FieldKind::YesNo, 0, true, PageHardware, 3, ""},
    {"HardwareQ4YN", "GroupHardware", FieldKind::YesNo, 0, true, PageHardware, 4, ""},
    {"HardwareQ5YN", "GroupHardware", FieldKind::YesNo, 0, true, PageHardware, 5, ""},
    {"HardwareQ6YN", "GroupHardware", FieldKind::YesNo, 0, true, PageHardware, 6, ""},
    {"HardwareQ7YN", "GroupHardware", FieldKind::YesNo, 0, true, PageHardware, 7, ""},
    {"SoftwareQ1Text", "GroupSoftware", FieldKind::Text, 1025, false, PageSoftware, 1, ""},
    {"SoftwareQ2Text", "GroupSoftware", FieldKind::Text, 1025, false, PageSoftware, 2, ""},
    {"SoftwareQ3Text", "GroupSoftware", FieldKind::Text, 1025, false, PageSoftware, 3, ""},
    {"SoftwareQ4Text", "GroupSoftware", FieldKind::Text, 1025, false, PageSoftware, 4, ""},
    {"SoftwareQ5Text", "GroupSoftware", FieldKind::Text, 1025, false, PageSoftware, 5, ""},
    {"SoftwareQ6Text", "GroupSoftware", FieldKind::Text, 1025, false, PageSoftware, 6, ""},
    {"SoftwareQ7Text", "GroupSoftware", FieldKind::Text, 1025, false, PageSoftware, 7, ""},
    {"SoftwareQ1YN", "GroupSoftware", FieldKind::YesNo, 0, true, PageSoftware, 1, ""},
    {"SoftwareQ2YN", "GroupSoftware", FieldKind::YesNo, 0, true, PageSoftware, 2, ""},
    {"SoftwareQ3YN", "GroupSoftware", FieldKind::YesNo, 0, true, PageSoftware, 3, ""},
    {"SoftwareQ4YN", "GroupSoftware", FieldKind::YesNo, 0, true, PageSoftware, 4, ""},
    {"SoftwareQ5YN", "GroupSoftware", FieldKind::YesNo, 0, true, PageSoftware, 5, ""},
    {"SoftwareQ6YN", "GroupSoftware", FieldKind::YesNo, 0, true, PageSoftware, 6, ""},
    {"SoftwareQ7YN", "GroupSoftware", FieldKind::YesNo, 0, true, PageSoftware, 7, ""},
    {"PerformanceQ1Text", "GroupPerformance", FieldKind::Text, 1025, false, PagePerformance, 1, ""},
    {"PerformanceQ2Text", "GroupPerformance", FieldKind::Text, 1025, false, PagePerformance, 2, ""},
    {"PerformanceQ3Text", "GroupPerformance", FieldKind::Text, 1025, false, PagePerformance, 3, ""},
    {"PerformanceQ4Text", "GroupPerformance", FieldKind::Text, 1025, false, PagePerformance, 4, ""},
    {"PerformanceQ5Text", "GroupPerformance", FieldKind::Text, 1025, false, PagePerformance, 5, ""},
    {"PerformanceQ6Text", "GroupPerformance", FieldKind::Text, 1025, false, PagePerformance, 6, ""},
    {"PerformanceQ1YN", "GroupPerformance", FieldKind::YesNo, 0, true, PagePerformance, 1, ""},
    {"PerformanceQ2YN", "GroupPerformance", FieldKind::YesNo, 0, true, PagePerformance, 2, ""},
    {"PerformanceQ3YN", "GroupPerformance", FieldKind::YesNo, 0, true, PagePerformance, 3, ""},
    {"PerformanceQ4YN", "GroupPerformance", FieldKind::YesNo, 0, true, PagePerformance, 4, ""},
    {"PerformanceQ5YN", "GroupPerformance", FieldKind::YesNo, 0, true, PagePerformance, 5, ""},
    {"PerformanceQ6YN", "GroupPerformance", FieldKind::YesNo, 0, true, PagePerformance, 6, ""},
};

const std::size_t kReportFieldDefCount = sizeof(kReportFieldDefs) / sizeof(kReportFieldDefs[0]);

const char* const kSelectPlaceholder = " Select ...";

const ReportFieldDef* FindFieldDef(const std::string& key)
{
    for (const ReportFieldDef& field : kReportFieldDefs)
        if (key == field.key)
            return &field;
    return nullptr;
}

bool IsTextFilled(const ReportFieldDef& field, const std::string& value)
{
    if (value.empty())
        return false;
    if (field.kind == FieldKind::Choice && value.find(kSelectPlaceholder) != std::string::npos)
        return false;
    return true;
}

std::string FitToCapacity(const ReportFieldDef& field, const std::string& value)
{
    if (field.capacity <= 0 || value.size() < static_cast<std::size_t>(field.capacity))
        return value;
    return value.substr(0, static_cast<std::size_t>(field.capacity) - 1);
}
