#include "cli/command_line_dome.h"

#include <array>
#include <cstdint>
#include <optional>

#include "geometry/catalogue.h"
#include "params/dome_file.h"
#include "params/dome_file_fields.h"
#include "params/limits.h"
#include "params/record_check.h"

namespace cupolith {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The window shows a flag as a checked box only when it is exactly 1, and
// reads a box back as 0 or 1; a diagonal is first truncated to a check
// state. A loaded file passes through the same hands before it is written.
std::int32_t AsCheckState(std::int32_t flag) { return flag == 1 ? 1 : 0; }

double AsDiagonal(double flag) {
    const bool representable = flag > -2147483649.0 && flag < 2147483648.0;
    return representable && static_cast<std::int32_t>(flag) == 1 ? 1.0 : 0.0;
}

void CopyAsTheWindowDoes(CDomeShape& shape) {
    shape.m_Inverse = AsCheckState(shape.m_Inverse);
    shape.m_Wire = AsCheckState(shape.m_Wire);
    shape.m_Face = AsCheckState(shape.m_Face);
    shape.m_Smooth = AsCheckState(shape.m_Smooth);
    shape.m_MainDiagonal = AsDiagonal(shape.m_MainDiagonal);
    shape.m_SecondaryDiagonal = AsDiagonal(shape.m_SecondaryDiagonal);
}

std::string DescribeShortFile(const std::filesystem::path& path, std::size_t blockBytes) {
    std::string text = Quoted(path.string()) + " ends early: " + std::to_string(blockBytes) + " of the " +
                       std::to_string(kDomeBlockSize) + " parameter bytes were found; these kept their defaults: ";
    const char* separator = "";
    for (const DomeFileField& field : DomeFileFields()) {
        if (field.offset + field.size <= blockBytes) continue;
        text += separator;
        text += field.label;
        // The field the file ends in took its low bytes from the file.
        if (field.offset < blockBytes) text += " (in part)";
        separator = ", ";
    }
    return text;
}

struct CatalogueSlot {
    Catalogue catalogue;
    std::int32_t CDomeShape::*index;
};

constexpr std::array kCatalogueSlots{
    CatalogueSlot{Catalogue::Base, &CDomeShape::m_BaseIndex},
    CatalogueSlot{Catalogue::Slope, &CDomeShape::m_SlopeIndex},
    CatalogueSlot{Catalogue::Window, &CDomeShape::m_WindowIndex},
};

// The index stays in the record, so that --save writes it back as it came;
// the functions stay the default dome's, as SelectFunctions leaves them.
void WarnOfUnknownEntries(const std::filesystem::path& path, const CDomeShape& shape,
                          std::vector<std::string>& warnings) {
    const CDomeShape defaults;
    for (const CatalogueSlot& slot : kCatalogueSlots) {
        const std::int32_t index = shape.*slot.index;
        if (CatalogueLabel(slot.catalogue, index)) continue;
        const std::string name(CatalogueName(slot.catalogue));
        warnings.push_back(Quoted(path.string()) + " holds " + name + " index " + std::to_string(index) +
                           ", which no entry has (0 to " + std::to_string(CatalogueSize(slot.catalogue) - 1) +
                           "): the default " + name + " " +
                           Quoted(std::string(*CatalogueLabel(slot.catalogue, defaults.*slot.index))) + " is used");
    }
}

// Checks what the window would show after loading the file and taking the
// options: the totals as the file stores them, since those are what its
// fields would hold. A total that follows a count given on the line is left
// to the writer's grid check, as it is without --load.
std::optional<std::string> FirstRefusedValue(const CDomeShape& shape, const CDomeShape& loaded,
                                             const CliOptions& options) {
    CDomeShape checked = shape;
    checked.m_Meridian = options.meridian || options.mainMeridian || options.secondaryMeridian ? limits::kMeridian.min
                                                                                               : loaded.m_Meridian;
    checked.m_Parallel = options.parallel || options.mainParallel || options.secondaryParallel ? limits::kParallel.min
                                                                                               : loaded.m_Parallel;
    return FirstOutOfRange(checked);
}

}  // namespace

CommandLineDome BuildDome(const CliOptions& options) {
    CommandLineDome dome;
    if (options.load) {
        const DomeFileContents contents = LoadDomeFile(*options.load, dome.shape);
        dome.name = contents.name;
        if (!contents.Complete()) dome.warnings.push_back(DescribeShortFile(*options.load, contents.blockBytes));
    }
    if (options.name) dome.name = *options.name;
    const CDomeShape loaded = dome.shape;
    ApplyOptions(options, dome.shape);
    CopyAsTheWindowDoes(dome.shape);
    if (options.load) {
        if (const std::optional<std::string> refused = FirstRefusedValue(dome.shape, loaded, options))
            throw UsageError(Quoted(options.load->string()) + " holds a value out of range: " + *refused);
        WarnOfUnknownEntries(*options.load, dome.shape, dome.warnings);
    }
    if (options.save && dome.name.find('\n') != std::string::npos)
        throw UsageError("--name cannot hold a line feed with --save: the parameter file ends the name there");
    return dome;
}

}  // namespace cupolith
