// The options of cupolith-cli: parsed from the command line into a plain
// struct, checked against the window's ranges, then applied to a dome.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/dome_shape.h"
#include "output/dome_writer.h"
#include "render/povray.h"

namespace cupolith {

// A bad command line: the message names the option and what it accepts.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    enum class Action { Write, List, Help, Version };
    Action action = Action::Write;

    std::optional<std::string> name;  // bytes as given; none: the loaded file's name, or empty
    std::optional<int> base;
    std::optional<int> slope;
    std::optional<int> window;
    std::optional<std::uint32_t> sides;
    std::optional<double> parameter;
    std::optional<double> twist;
    std::optional<double> height;
    std::optional<double> perSide;
    // Switches: none leaves the loaded file's (or the default) state; the
    // last of "--smooth" and "--no-smooth" on the line counts.
    std::optional<bool> inverse;
    std::optional<bool> smooth;
    std::optional<bool> mainDiagonal;
    std::optional<bool> secondaryDiagonal;
    std::optional<bool> face;
    std::optional<bool> wire;
    std::optional<std::uint32_t> mainMeridian;
    std::optional<std::uint32_t> secondaryMeridian;
    std::optional<std::uint32_t> mainParallel;
    std::optional<std::uint32_t> secondaryParallel;
    std::optional<std::uint32_t> meridian;  // a total: main = N, secondary = 0
    std::optional<std::uint32_t> parallel;
    std::filesystem::path outputDir;
    std::optional<std::filesystem::path> load;  // parameter file: the base that options override
    std::optional<std::filesystem::path> save;  // parameter file written from the final values
    bool noInclude = false;
    FaceFormat format = FaceFormat::Union;
    PrintSettings print;  // the wall and the size of --format stl and 3mf
    // A picture of the final dome by POV-Ray, in the window's Render scene.
    std::optional<std::filesystem::path> render;
    std::optional<RenderSize> renderSize;  // none: kDefaultPictureSize
    std::optional<std::string> povray;     // none: $CUPOLITH_POVRAY, else povray on PATH
};

// One row of the option table; --help is printed from the same rows.
struct OptionSpec {
    std::string_view name;      // "--sides"
    std::string_view argument;  // "N", or empty for a switch
    std::string_view accepts;   // what a value may be, for messages
    std::string_view help;
    void (*apply)(CliOptions& options, const OptionSpec& spec, std::string_view value);
};

inline constexpr RenderSize kDefaultPictureSize{640, 480};

const std::vector<OptionSpec>& OptionTable();

// Throws UsageError on the first bad argument.
CliOptions ParseCommandLine(const std::vector<std::string_view>& arguments);

// Sets the fields the options name, then the function slots and the totals
// (main x (secondary + 1), the window's rule); the rest of the dome stays as
// it was.
void ApplyOptions(const CliOptions& options, CDomeShape& shape);

std::string UsageText();

}  // namespace cupolith
