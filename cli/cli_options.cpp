#include "cli/cli_options.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "geometry/catalogue.h"
#include "params/limits.h"

namespace cupolith {

namespace {

std::string Quoted(std::string_view value) { return "\"" + std::string(value) + "\""; }

[[noreturn]] void Reject(const OptionSpec& spec, std::string_view value) {
    throw UsageError(std::string(spec.name) + " accepts " + std::string(spec.accepts) + ", not " + Quoted(value));
}

template <typename Number>
bool ParseWhole(std::string_view value, Number& number) {
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    return !value.empty() && error == std::errc() && end == value.data() + value.size();
}

std::uint32_t ParseCount(const OptionSpec& spec, std::string_view value, CountRange range) {
    std::uint64_t number = 0;
    if (!ParseWhole(value, number) || number < range.min || number > range.max) Reject(spec, value);
    return static_cast<std::uint32_t>(number);
}

// Locale-free, like the file: "0.5" whatever the user's locale says.
double ParseNumber(const OptionSpec& spec, std::string_view value, NumberRange range) {
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || !std::isfinite(number) ||
        number < range.min || number > range.max)
        Reject(spec, value);
    return number;
}

double ParseNumber(const OptionSpec& spec, std::string_view value) {
    return ParseNumber(spec, value, {-HUGE_VAL, HUGE_VAL});
}

// An empty path would name no file at all.
std::filesystem::path PathOf(const OptionSpec& spec, std::string_view value) {
    if (value.empty()) Reject(spec, value);
    return std::string(value);
}

// An exact label of the catalogue, or an index into it.
int ParseEntry(const OptionSpec& spec, std::string_view value, Catalogue catalogue) {
    if (const std::optional<int> index = CatalogueIndex(catalogue, value)) return *index;
    int index = -1;
    if (!ParseWhole(value, index) || index < 0 || index >= CatalogueSize(catalogue)) Reject(spec, value);
    return index;
}

using Action = CliOptions::Action;
using Spec = const OptionSpec&;
using Value = std::string_view;

// The ranges are the window's (params/limits.h); the "accepts" texts say
// the same in words.
const std::vector<OptionSpec> kOptions = {
    {"--name", "TEXT", "any text", "dome name (default empty, giving \"Dome\")",
     [](CliOptions& o, Spec, Value v) { o.name = std::string(v); }},
    {"--base", "I|LABEL", "an index from 0 to 13 or a base label that --list shows",
     "base outline (default 4, \"Cercle\")",
     [](CliOptions& o, Spec s, Value v) { o.base = ParseEntry(s, v, Catalogue::Base); }},
    {"--slope", "I|LABEL", "an index from 0 to 19 or a slope label that --list shows",
     "slope profile (default 0, \"Sinus-Cosinus\")",
     [](CliOptions& o, Spec s, Value v) { o.slope = ParseEntry(s, v, Catalogue::Slope); }},
    {"--window", "I|LABEL", "an index from 0 to 13 or a window label that --list shows",
     "window profile (default 6, \"Sans\")",
     [](CliOptions& o, Spec s, Value v) { o.window = ParseEntry(s, v, Catalogue::Window); }},
    {"--sides", "N", "a whole number from 3 to 150", "sides of the base (default 5)",
     [](CliOptions& o, Spec s, Value v) { o.sides = ParseCount(s, v, limits::kSides); }},
    {"--parameter", "X", "a number", "base outline parameter (default 1)",
     [](CliOptions& o, Spec s, Value v) { o.parameter = ParseNumber(s, v); }},
    {"--twist", "X", "a number", "turn of the top against the rim, degrees (default 0)",
     [](CliOptions& o, Spec s, Value v) { o.twist = ParseNumber(s, v); }},
    {"--height", "X", "a number from -5 to 5", "window height (default 0.5)",
     [](CliOptions& o, Spec s, Value v) { o.height = ParseNumber(s, v, limits::kHeight); }},
    {"--per-side", "X", "a number from 0 to 1000", "windows per side (default 1)",
     [](CliOptions& o, Spec s, Value v) { o.perSide = ParseNumber(s, v, limits::kPerSide); }},
    {"--inverse", "", "", "inverse windows", [](CliOptions& o, Spec, Value) { o.inverse = true; }},
    {"--smooth", "", "", "smooth triangles with corner normals", [](CliOptions& o, Spec, Value) { o.smooth = true; }},
    {"--main-diagonal", "", "", "main diagonals in the wire frame",
     [](CliOptions& o, Spec, Value) { o.mainDiagonal = true; }},
    {"--secondary-diagonal", "", "", "secondary diagonals in the wire frame",
     [](CliOptions& o, Spec, Value) { o.secondaryDiagonal = true; }},
    {"--no-face", "", "", "leave out the face mesh NAME_Face", [](CliOptions& o, Spec, Value) { o.face = false; }},
    {"--no-wire", "", "", "leave out the wire frame NAME_Wire", [](CliOptions& o, Spec, Value) { o.wire = false; }},
    // The opposites, for switches a loaded file turned the other way.
    {"--no-inverse", "", "", "plain windows (the default)", [](CliOptions& o, Spec, Value) { o.inverse = false; }},
    {"--no-smooth", "", "", "flat triangles (the default)", [](CliOptions& o, Spec, Value) { o.smooth = false; }},
    {"--no-main-diagonal", "", "", "no main diagonals (the default)",
     [](CliOptions& o, Spec, Value) { o.mainDiagonal = false; }},
    {"--no-secondary-diagonal", "", "", "no secondary diagonals (the default)",
     [](CliOptions& o, Spec, Value) { o.secondaryDiagonal = false; }},
    {"--face", "", "", "write the face mesh (the default)", [](CliOptions& o, Spec, Value) { o.face = true; }},
    {"--wire", "", "", "write the wire frame (the default)", [](CliOptions& o, Spec, Value) { o.wire = true; }},
    {"--main-meridian", "N", "a whole number from 1 to 65000", "main meridians per side (default 4)",
     [](CliOptions& o, Spec s, Value v) { o.mainMeridian = ParseCount(s, v, limits::kMainMeridian); }},
    {"--secondary-meridian", "N", "a whole number from 0 to 65000",
     "secondary meridians between two main ones (default 4)",
     [](CliOptions& o, Spec s, Value v) { o.secondaryMeridian = ParseCount(s, v, limits::kSecondaryMeridian); }},
    {"--main-parallel", "N", "a whole number from 1 to 65000", "main parallel intervals (default 20)",
     [](CliOptions& o, Spec s, Value v) { o.mainParallel = ParseCount(s, v, limits::kMainParallel); }},
    {"--secondary-parallel", "N", "a whole number from 0 to 65000",
     "secondary parallels between two main ones (default 1)",
     [](CliOptions& o, Spec s, Value v) { o.secondaryParallel = ParseCount(s, v, limits::kSecondaryParallel); }},
    {"--meridian", "N", "a whole number from 1 to 65000", "meridians per side in all: main N, secondary 0",
     [](CliOptions& o, Spec s, Value v) { o.meridian = ParseCount(s, v, limits::kMeridian); }},
    {"--parallel", "N", "a whole number from 1 to 65000", "parallel rows in all: main N, secondary 0",
     [](CliOptions& o, Spec s, Value v) { o.parallel = ParseCount(s, v, limits::kParallel); }},
    {"--output-dir", "DIR", "a folder", "where NAME.INC goes (default: the current folder)",
     [](CliOptions& o, Spec, Value v) { o.outputDir = std::string(v); }},
    {"--format", "inc|mesh2|obj|gltf", "inc, mesh2, obj or gltf",
     "faces as a union of triangles (inc, the default), a mesh2 in NAME.INC, NAME.obj or NAME.glb",
     [](CliOptions& o, Spec s, Value v) {
         const std::optional<FaceFormat> format = ParseFaceFormat(v);
         if (!format) Reject(s, v);
         o.format = *format;
     }},
    {"--render", "FILE.png", "a picture file",
     "also render the final dome with POV-Ray into FILE.png, in the window's Render scene",
     [](CliOptions& o, Spec s, Value v) { o.render = PathOf(s, v); }},
    {"--size", "WxH", "a width x height, each from 8 to 8192, such as 640x480",
     "size of the --render picture (default 640x480)",
     [](CliOptions& o, Spec s, Value v) {
         const std::optional<RenderSize> size = ParseRenderSize(v);
         if (!size) Reject(s, v);
         o.renderSize = *size;
     }},
    {"--povray", "PROGRAM", "a program's path or a name on PATH",
     "POV-Ray for --render (default: $CUPOLITH_POVRAY, else povray on PATH)",
     [](CliOptions& o, Spec s, Value v) {
         if (v.empty()) Reject(s, v);
         o.povray = std::string(v);
     }},
    {"--load", "FILE.DOM", "a parameter file", "take every value from FILE.DOM; the other options override it",
     [](CliOptions& o, Spec s, Value v) { o.load = PathOf(s, v); }},
    {"--save", "FILE.DOM", "a parameter file", "also write the final parameters into FILE.DOM",
     [](CliOptions& o, Spec s, Value v) { o.save = PathOf(s, v); }},
    {"--no-include", "", "", "write no include file (with --save: only the parameter file)",
     [](CliOptions& o, Spec, Value) { o.noInclude = true; }},
    {"--list", "", "", "list the three catalogues, index and label, and exit",
     [](CliOptions& o, Spec, Value) { o.action = Action::List; }},
    {"--help", "", "", "show this help and exit", [](CliOptions& o, Spec, Value) { o.action = Action::Help; }},
    {"--version", "", "", "show the version and exit", [](CliOptions& o, Spec, Value) { o.action = Action::Version; }},
};

const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (spec.name == name) return &spec;
    return nullptr;
}

// A total and one of its own factors would contradict each other.
void CheckTotals(const CliOptions& options) {
    if (options.meridian && (options.mainMeridian || options.secondaryMeridian))
        throw UsageError("--meridian sets the total; give it without --main-meridian and --secondary-meridian");
    if (options.parallel && (options.mainParallel || options.secondaryParallel))
        throw UsageError("--parallel sets the total; give it without --main-parallel and --secondary-parallel");
}

// The picture's settings mean nothing without a picture.
void CheckRender(const CliOptions& options) {
    if (options.render) return;
    if (options.renderSize) throw UsageError("--size sets the picture of --render; give it with --render");
    if (options.povray) throw UsageError("--povray names the program of --render; give it with --render");
}

}  // namespace

const std::vector<OptionSpec>& OptionTable() { return kOptions; }

CliOptions ParseCommandLine(const std::vector<std::string_view>& arguments) {
    CliOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view word = arguments[i];
        if (!word.starts_with("--"))
            throw UsageError("unexpected argument " + Quoted(word) + "; --help lists the options");
        std::optional<std::string_view> inlineValue;
        if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
            inlineValue = word.substr(equals + 1);
            word = word.substr(0, equals);
        }
        const OptionSpec* spec = FindOption(word);
        if (!spec) throw UsageError("unknown option " + Quoted(word) + "; --help lists the options");
        if (spec->argument.empty()) {
            if (inlineValue) throw UsageError(std::string(word) + " takes no value");
            spec->apply(options, *spec, {});
            continue;
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            // Taken as it is, so that "--twist -30" works.
            value = arguments[++i];
        } else {
            throw UsageError(std::string(word) + " needs a value: " + std::string(spec->accepts));
        }
        spec->apply(options, *spec, value);
    }
    CheckTotals(options);
    CheckRender(options);
    return options;
}

void ApplyOptions(const CliOptions& options, CDomeShape& shape) {
    if (options.base) shape.m_BaseIndex = *options.base;
    if (options.slope) shape.m_SlopeIndex = *options.slope;
    if (options.window) shape.m_WindowIndex = *options.window;
    if (options.sides) shape.m_Sides = *options.sides;
    if (options.parameter) shape.m_Parameter = *options.parameter;
    if (options.twist) shape.m_Twist = *options.twist;
    if (options.height) shape.m_Height = *options.height;
    if (options.perSide) shape.m_PerSide = *options.perSide;
    if (options.inverse) shape.m_Inverse = *options.inverse ? 1 : 0;
    if (options.smooth) shape.m_Smooth = *options.smooth ? 1 : 0;
    if (options.mainDiagonal) shape.m_MainDiagonal = *options.mainDiagonal ? 1.0 : 0.0;
    if (options.secondaryDiagonal) shape.m_SecondaryDiagonal = *options.secondaryDiagonal ? 1.0 : 0.0;
    if (options.face) shape.m_Face = *options.face ? 1 : 0;
    if (options.wire) shape.m_Wire = *options.wire ? 1 : 0;
    if (options.mainMeridian) shape.m_MainMeridian = *options.mainMeridian;
    if (options.secondaryMeridian) shape.m_SecondaryMeridian = *options.secondaryMeridian;
    if (options.mainParallel) shape.m_MainParallel = *options.mainParallel;
    if (options.secondaryParallel) shape.m_SecondaryParallel = *options.secondaryParallel;
    // A total is the main count with no secondary lines, as the window does
    // while the wire frame is off.
    if (options.meridian) {
        shape.m_MainMeridian = *options.meridian;
        shape.m_SecondaryMeridian = 0;
    }
    if (options.parallel) {
        shape.m_MainParallel = *options.parallel;
        shape.m_SecondaryParallel = 0;
    }
    // 65000 x 65001 is the largest product the ranges allow; it still fits.
    shape.m_Meridian = shape.m_MainMeridian * (shape.m_SecondaryMeridian + 1);
    shape.m_Parallel = shape.m_MainParallel * (shape.m_SecondaryParallel + 1);
    shape.SelectFunctions();
}

std::string UsageText() {
    std::string text =
        "Usage: cupolith-cli [OPTION]...\n"
        "Writes a dome as the POV-Ray include file NAME.INC, which declares\n"
        "NAME_Wire and NAME_Face. With no option: the default dome, as Dome.INC\n"
        "in the current folder. With --load, the parameter file gives every\n"
        "value and its name line the name; each option given, before or after\n"
        "--load, overrides the file's value. --save and --load paths are taken\n"
        "from the current folder, not from --output-dir.\n\n";
    for (const OptionSpec& spec : kOptions) {
        std::string left = "  " + std::string(spec.name);
        if (!spec.argument.empty()) left += " " + std::string(spec.argument);
        left.resize(std::max<std::size_t>(left.size() + 2, 28), ' ');
        text += left + std::string(spec.help) + "\n";
        if (!spec.accepts.empty()) text += std::string(left.size(), ' ') + std::string(spec.accepts) + "\n";
    }
    text +=
        "\nExit status: 0 written (or nothing to write), 1 a file could not be\n"
        "read or written, or POV-Ray was not found or made no picture, 2 a bad\n"
        "option, a loaded value the window would refuse or a grid too large to\n"
        "write. With --render, POV-Ray is looked for before anything is written;\n"
        "the picture is made last, after NAME.INC and the file of --save.\n";
    return text;
}

}  // namespace cupolith
