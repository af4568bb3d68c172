/*
 * Builds the (section, key) to value map of a filled-in report in two passes over the report
 * model. The first pass places fixed sample values, looking up each key's section in the model.
 * The second answers every YesNo field by its page and checks that each mandatory field got a
 * value.
 */
#include "CompleteReport.h"

#include "ReportFields.h"

#include <stdexcept>

namespace testing_support {

ReportValues CompleteReport()
{
    // The text, list and date fields by key; sections come from the model.
    static const std::pair<const char*, const char*> kSamples[] = {
        {"CustomerName", "Harbor Print Ltd"},
        {"CustomerID", "C-1"},
        {"CustomerSONumber", "SO-9"},
        {"CustomerRegion", "Europe"},
        {"ProductType", "Aldera 800"},
        {"ProductSerialNumber", "user^SN4711"},
        {"ProductExposureHeadType", "Thermal 64"},
        {"ProductAutomationType", "Single Cassette"},
        {"ProductWorkflowType", "Plate Flow"},
        {"ProductWorkflowSoftwareVersion", "5.1"},
        {"InstallationStart", "2024-06-10"},
        {"InstallationEnd", "2024-06-15"},
        {"InstallationDuration", "5"},
        {"InstallationTeamMember1", "Dana Frost"},
    };
    ReportValues values;
    for (const auto& sample : kSamples) {
        // An unknown key throws, so a field renamed in the model stops the test setup instead of
        // silently leaving a value out.
        const ReportFieldDef* field = FindFieldDef(sample.first);
        if (!field)
            throw std::logic_error(std::string("the report model has no field ") + sample.first);
        values[{field->group, field->key}] = sample.second;
    }
    // YesNo fields get "2" on the hardware and performance pages and "1" elsewhere, overwriting
    // any sample; any other mandatory field needs a sample above, so a new mandatory field in the
    // model makes this throw.
    for (const ReportFieldDef& field : ReportFieldDefs()) {
        if (field.kind == FieldKind::YesNo)
            values[{field.group, field.key}] = field.page == PageHardware || field.page == PagePerformance ? "2" : "1";
        else if (field.mandatory && !values.count({field.group, field.key}))
            throw std::logic_error(std::string("no sample value for the mandatory field ") + field.key);
    }
    return values;
}

}  // namespace testing_support
