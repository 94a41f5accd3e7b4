#include "cli/command_line_dome.h"
#include "cli/quoted.h"

#include <cstdint>
#include <optional>

#include "geometry/catalogue.h"
#include "params/dome_fields.h"
#include "params/dome_file.h"
#include "params/dome_file_fields.h"
#include "params/grid_rules.h"
#include "params/record_check.h"

namespace cupolith {

namespace {

// The index stays in the record, so that --save writes it back as it came;
// the functions stay the default dome's, as SelectFunctions leaves them.
void WarnOfUnknownEntries(const std::filesystem::path& path, const CDomeShape& shape,
                          std::vector<std::string>& warnings) {
    const CDomeShape defaults;
    for (const DomeField& field : DomeFields()) {
        if (field.kind != FieldKind::Entry) continue;
        const auto member = std::get<std::int32_t CDomeShape::*>(field.member);
        const Catalogue catalogue = field.catalogue;
        const std::int32_t index = shape.*member;
        if (CatalogueLabel(catalogue, index)) continue;
        const std::string name(CatalogueName(catalogue));
        warnings.push_back(Quoted(path.string()) + " holds " + name + " index " + std::to_string(index) +
                           ", which no entry has (0 to " + std::to_string(CatalogueSize(catalogue) - 1) +
                           "): the default " + name + " " +
                           Quoted(std::string(*CatalogueLabel(catalogue, defaults.*member))) + " is used");
    }
}

// Checks what the window would show after loading the file and taking the
// options: the totals as the file stores them, since those are what its
// fields would hold. A total that follows a count given on the line is left
// to the writer's grid check, as it is without --load.
std::optional<std::string> FirstRefusedValue(const CDomeShape& shape, const CDomeShape& loaded,
                                             const CliOptions& options) {
    CDomeShape checked = shape;
    for (const TotalRule& rule : kTotalRules) {
        const DomeField& total = FieldOf(rule.total);
        const bool counted =
            options.Gives(total) || options.Gives(FieldOf(rule.main)) || options.Gives(FieldOf(rule.secondary));
        checked.*rule.total = counted ? total.counts.min : loaded.*rule.total;
    }
    return FirstOutOfRange(checked);
}

}  // namespace

CommandLineDome BuildDome(const CliOptions& options) {
    CommandLineDome dome;
    if (options.load) {
        const DomeFileContents contents = LoadDomeFile(*options.load, dome.shape);
        dome.name = contents.name;
        if (!contents.Complete()) dome.warnings.push_back(DescribeShortFile(*options.load, contents, "defaults"));
    }
    if (options.name) dome.name = *options.name;
    const CDomeShape loaded = dome.shape;
    ApplyOptions(options, dome.shape);
    if (options.load) {
        if (const std::optional<std::string> refused = FirstRefusedValue(dome.shape, loaded, options))
            throw UsageError(Quoted(options.load->string()) + " holds a value out of range: " + *refused);
        WarnOfUnknownEntries(*options.load, dome.shape, dome.warnings);
    }
    if (options.save && dome.name.find('\n') != std::string::npos)
        throw UsageError("--name cannot hold a line feed with --save: the parameter file ends the name there");
    // What --save writes, --load takes back: checked before anything is
    // written, by the check the save itself makes.
    if (options.save) {
        if (const std::optional<std::string> refused = FirstUnsavable(dome.shape, dome.name))
            throw UsageError("--save would write what --load refuses: " + *refused);
    }
    return dome;
}

}  // namespace cupolith
