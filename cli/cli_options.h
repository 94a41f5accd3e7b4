// The options of cupolith-cli: parsed from the command line into a plain
// struct, checked against the window's ranges, then applied to a dome.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/face_format.h"
#include "geometry/dome_shape.h"
#include "params/dome_fields.h"
#include "render/povray.h"

namespace cupolith {

// A bad command line: the message names the option and what it accepts.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    enum class Action { Write, List, ListPresets, Help, Version };
    Action action = Action::Write;

    std::optional<std::string> name;  // bytes as given; none: the loaded file's name, or empty
    // The values of the dome's fields that the line gives (params/dome_fields.h),
    // in `given`; the last of repeated options (--smooth, --no-smooth) counts.
    CDomeShape fields;
    std::vector<const DomeField*> given;
    bool Gives(const DomeField& field) const;
    std::filesystem::path outputDir;
    std::optional<std::filesystem::path> load;    // parameter file: the base that options override
    std::optional<std::filesystem::path> preset;  // the file of --preset, which becomes `load`
    std::optional<std::filesystem::path> save;    // parameter file written from the final values
    bool noInclude = false;
    FaceFormat format = FaceFormat::Union;
    unsigned threads = 0;  // the write's; 0: every core the process may run on
    // A picture of the final dome by POV-Ray, in the window's Render scene.
    std::optional<std::filesystem::path> render;
    std::optional<RenderSize> renderSize;  // none: kDefaultPictureSize
    std::optional<std::string> povray;     // none: $CUPOLITH_POVRAY, else povray on PATH
};

// One row of the option table; --help is printed from the same rows. The
// dome's fields have their rows made from the table of fields.
struct OptionSpec {
    std::string name;      // "--sides"
    std::string argument;  // "N", or empty for a switch
    std::string accepts;   // what a value may be, for messages
    std::string help;
    void (*apply)(CliOptions& options, const OptionSpec& spec, std::string_view value);
    const DomeField* field = nullptr;  // the field the option sets
    bool turnsOn = false;              // for a switch: the option that sets it to 1
};

inline constexpr RenderSize kDefaultPictureSize{640, 480};

const std::vector<OptionSpec>& OptionTable();

// Throws UsageError on the first bad argument.
CliOptions ParseCommandLine(const std::vector<std::string_view>& arguments);

// Sets the fields the options name, takes the switches as the window shows
// them, then the totals (params/grid_rules.h: with the wire frame off, those
// of a loaded file stand) and the function slots; the rest of the dome
// stays as it was.
void ApplyOptions(const CliOptions& options, CDomeShape& shape);

std::string UsageText();

}  // namespace cupolith
