/*
 * Turns the words of a command line into a CliOptions, and that into changes on a dome.
 * OptionTable joins rows made from the dome's fields with those of the run itself;
 * ParseCommandLine finds a word's row and calls its apply function, which checks and stores the
 * value. Dome values land in `fields`, and `given` records which ones the line named, so that
 * ApplyOptions lays just those over a dome that may come from a file. Rules between options are
 * checked after the last word, so their order does not matter. UsageText prints the same rows.
 */
#include "cli/cli_options.h"
#include "cli/quoted.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/catalogue.h"
#include "parallel/threads.h"
#include "params/field_numbers.h"
#include "params/grid_rules.h"
#include "presets/preset_library.h"

namespace cupolith {

namespace {

// Never returns, so callers may read an optional straight after the test that leads here.
[[noreturn]] void Reject(const OptionSpec& spec, std::string_view value) {
    throw UsageError(std::string(spec.name) + " accepts " + std::string(spec.accepts) + ", not " + Quoted(value));
}

// The value a parser made of the option's text, if it made one.
template <typename T>
T Accepted(const OptionSpec& spec, std::string_view value, const std::optional<T>& parsed) {
    if (!parsed) Reject(spec, value);
    return *parsed;
}

// An empty path would name no file at all.
std::filesystem::path PathOf(const OptionSpec& spec, std::string_view value) {
    if (value.empty()) Reject(spec, value);
    return std::string(value);
}

// An exact label of the catalogue, or an index into it.
int ParseEntry(const OptionSpec& spec, std::string_view value, Catalogue catalogue) {
    // The label is tried first, so a label made of digits would win over the index it spells.
    if (const std::optional<int> index = CatalogueIndex(catalogue, value)) return *index;
    const std::optional<std::uint32_t> index = ParseCount(value);
    // The count is unsigned, so only the upper end needs a test: in a catalogue of 5 entries, 4
    // passes and 5 is rejected.
    if (!index || *index >= static_cast<std::uint32_t>(CatalogueSize(catalogue))) Reject(spec, value);
    return static_cast<int>(*index);
}

// Keeps one entry for each field however often its option is repeated; the later value has already
// replaced the earlier one in `fields`. The address is stored, so `field` must be the table's own
// entry and not a copy.
void Give(CliOptions& options, const DomeField& field) {
    if (!options.Gives(field)) options.given.push_back(&field);
}

// The apply function of every row FieldOptions makes, which is why those rows carry `field`. A bad
// value throws before Give runs, so `given` holds only fields whose value was accepted.
void ApplyField(CliOptions& options, const OptionSpec& spec, std::string_view value) {
    const DomeField& field = *spec.field;
    switch (field.kind) {
        // Returns before Give: the name is no member of CDomeShape that CopyField could carry
        // over, so it travels in options.name and BuildDome picks it up there.
        case FieldKind::Name: options.name = std::string(value); return;
        case FieldKind::Entry:
            options.fields.*std::get<std::int32_t CDomeShape::*>(field.member) =
                ParseEntry(spec, value, field.catalogue);
            break;
        // The text is not looked at; the row says which way to set it. The on and off rows write
        // the same member, so the last one on the line wins.
        case FieldKind::Switch: SetChecked(field, spec.turnsOn, options.fields); break;
        default:
            if (ReadFieldText(field, value, options.fields) != FieldReading::Taken) Reject(spec, value);
    }
    Give(options, field);
}

// The result must not be empty, because ParseCommandLine takes a row with an empty argument for a
// switch and would refuse it a value. Switch fields do not come here; SwitchOption makes their
// rows.
std::string ArgumentOf(const DomeField& field) {
    switch (field.kind) {
        case FieldKind::Name: return "TEXT";
        case FieldKind::Entry: return "I|LABEL";
        case FieldKind::Number: return "X";
        default: return "N";
    }
}

// The same ranges as the window's, in the words of the command line.
std::string AcceptsOf(const DomeField& field) {
    switch (field.kind) {
        case FieldKind::Name: return "any text";
        case FieldKind::Entry:
            // Size less one, to agree with ParseEntry: 5 entries read "from 0 to 4".
            return "an index from 0 to " + std::to_string(CatalogueSize(field.catalogue) - 1) + " or a " +
                   std::string(CatalogueName(field.catalogue)) + " label that --list shows";
        case FieldKind::Number:
            if (std::isinf(field.numbers.min) && std::isinf(field.numbers.max)) return "a number";
            return "a number from " + FormatNumber(field.numbers.min) + " to " + FormatNumber(field.numbers.max);
        default: return "a whole number from " + FormatCount(field.counts.min) + " to " + FormatCount(field.counts.max);
    }
}

// A total's default follows from the factors, so its help names none; the
// name's help says its own.
std::string DefaultNote(const DomeField& field, const CDomeShape& defaults) {
    switch (field.kind) {
        case FieldKind::Entry: {
            const std::int32_t index = defaults.*std::get<std::int32_t CDomeShape::*>(field.member);
            // The label is read without a test, so the default dome must hold indices that its
            // catalogues have.
            return " (default " + std::to_string(index) + ", " + Quoted(*CatalogueLabel(field.catalogue, index)) + ")";
        }
        case FieldKind::Count:
        case FieldKind::Number: return " (default " + FieldText(field, defaults) + ")";
        default: return {};
    }
}

// Makes one of the two rows of a check box. Both point to the same field and differ in turnsOn, so
// exactly one of them matches the default dome and gets the note. The empty argument is what marks
// the row as a switch.
OptionSpec SwitchOption(const DomeField& field, const FieldOption& option, bool turnsOn, const CDomeShape& defaults) {
    const bool isDefault = ShowsChecked(field, defaults) == turnsOn;
    return {std::string(option.name),
            "",
            "",
            std::string(option.help) + (isDefault ? " (the default)" : ""),
            ApplyField,
            &field,
            turnsOn};
}

// The dome's fields, in the order of --help.
std::vector<OptionSpec> FieldOptions() {
    const CDomeShape defaults;
    std::vector<std::pair<int, OptionSpec>> lines;
    for (const DomeField& field : DomeFields()) {
        // A field without an option name cannot be set from the command line and gets no row.
        if (field.option.name.empty()) continue;
        if (field.kind == FieldKind::Switch) {
            // Each of the pair has its own help line, so the two need not stand together in
            // --help.
            lines.emplace_back(field.option.helpLine, SwitchOption(field, field.option, true, defaults));
            lines.emplace_back(field.offOption.helpLine, SwitchOption(field, field.offOption, false, defaults));
            continue;
        }
        lines.emplace_back(
            field.option.helpLine,
            OptionSpec{std::string(field.option.name), ArgumentOf(field), AcceptsOf(field),
                       std::string(field.option.help) + DefaultNote(field, defaults), ApplyField, &field});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<OptionSpec> options;
    for (auto& line : lines) options.push_back(std::move(line.second));
    return options;
}

// WxH: a lowercase x between two counts, each read as every count option
// reads its value (blanks around it, no sign) and within the limits.
std::optional<RenderSize> ParseSize(std::string_view text) {
    // Splits at the first x: in "640x480" it is at 3, leaving "640" and "480". With nothing before
    // or after the x, that side is an empty text for ParseCount.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint32_t> width = ParseCount(text.substr(0, x));
    const std::optional<std::uint32_t> height = ParseCount(text.substr(x + 1));
    // A side that was not read fails here too, so both can be read once the test below has passed.
    // The help row of --size spells the limits out as plain text, so a change to the constants has
    // to be made there as well.
    const auto fits = [](std::optional<std::uint32_t> side) {
        return side && *side >= static_cast<std::uint32_t>(kMinRenderSide) &&
               *side <= static_cast<std::uint32_t>(kMaxRenderSide);
    };
    if (!fits(width) || !fits(height)) return std::nullopt;
    return RenderSize{static_cast<int>(*width), static_cast<int>(*height)};
}

using Action = CliOptions::Action;
using Spec = const OptionSpec&;
using Value = std::string_view;

// "inc|mesh2|obj", the way the help shows a choice of words.
std::string Choice(const std::vector<std::string_view>& words) {
    std::string text;
    for (std::string_view word : words) text += (text.empty() ? "" : "|") + std::string(word);
    return text;
}

// "inc, mesh2 or obj".
std::string Alternatives(const std::vector<std::string_view>& words) {
    std::string text;
    for (std::size_t k = 0; k < words.size(); ++k) {
        // With three words, k = 1 puts ", " and k = 2, the last, puts " or "; with two words only
        // " or " appears, and a single word stands alone.
        if (k > 0) text += k + 1 == words.size() ? " or " : ", ";
        text += words[k];
    }
    return text;
}

// --format's row, from the table of formats: the formats for showing, then
// those for printing.
OptionSpec FormatOption() {
    // A new entry in FaceFormats reaches the argument, the message and the help by itself; its
    // print flag decides which half of the help it joins.
    std::vector<std::string_view> names, shown, printed;
    for (const FaceFormatEntry& entry : FaceFormats()) {
        names.push_back(entry.name);
        (entry.print ? printed : shown).push_back(entry.help);
    }
    return {"--format", Choice(names), Alternatives(names),
            "faces as " + Alternatives(shown) +
                "; or for printing, the faces as a solid and the wire frame as a lattice in " + Alternatives(printed),
            [](CliOptions& o, Spec s, Value v) { o.format = Accepted(s, v, ParseFaceFormat(v)); }};
}

// The options of the run itself, after the dome's fields in --help.
const std::vector<OptionSpec> kRunOptions = {
    {"--output-dir", "DIR", "a folder", "where NAME.INC goes (default: the current folder)",
     [](CliOptions& o, Spec, Value v) { o.outputDir = std::string(v); }},
    FormatOption(),
    {"--threads", "N", "a whole number from 1 to " + std::to_string(kMostThreads),
     "threads that write the file (default: one for each core the program may run on; never more than those)",
     [](CliOptions& o, Spec s, Value v) {
         // Zero is refused although CliOptions::threads uses it: there it means that no number was
         // given and every core may be used.
         const std::optional<std::uint32_t> threads = ParseCount(v);
         if (!threads || *threads < 1 || *threads > kMostThreads) Reject(s, v);
         o.threads = *threads;
     }},
    {"--render", "FILE.png", "a picture file",
     "also render the final dome with POV-Ray into FILE.png, in the window's Render scene",
     [](CliOptions& o, Spec s, Value v) { o.render = PathOf(s, v); }},
    {"--size", "WxH", "a width x height, each from 8 to 8192, such as 640x480",
     "size of the --render picture (default 640x480)",
     [](CliOptions& o, Spec s, Value v) { o.renderSize = Accepted(s, v, ParseSize(v)); }},
    {"--povray", "PROGRAM", "a program's path or a name on PATH",
     "POV-Ray for --render (default: $CUPOLITH_POVRAY, else povray on PATH)",
     [](CliOptions& o, Spec s, Value v) {
         // An empty value can arrive as "--povray=" or as an empty word, and names no program.
         if (v.empty()) Reject(s, v);
         o.povray = std::string(v);
     }},
    {"--load", "FILE.DOM", "a parameter file", "take every value from FILE.DOM; the other options override it",
     [](CliOptions& o, Spec s, Value v) { o.load = PathOf(s, v); }},
    {"--preset", "NAME", "a preset name that --list-presets shows",
     "start from the named dome of the gallery, as --load does with its file",
     [](CliOptions& o, Spec s, Value v) {
         // The name is looked up while parsing, so an unknown one fails at once; only the file's
         // path is kept, for TakePreset.
         const std::optional<Preset> preset = FindPreset(v);
         if (!preset) Reject(s, v);
         o.preset = preset->path;
     }},
    {"--save", "FILE.DOM", "a parameter file", "also write the final parameters into FILE.DOM",
     [](CliOptions& o, Spec s, Value v) { o.save = PathOf(s, v); }},
    {"--no-include", "", "", "write no include file (with --save: only the parameter file)",
     [](CliOptions& o, Spec, Value) { o.noInclude = true; }},
    {"--list", "", "", "list the three catalogues, index and label, and exit",
     [](CliOptions& o, Spec, Value) { o.action = Action::List; }},
    {"--list-presets", "", "", "list the names of the gallery's domes and exit",
     [](CliOptions& o, Spec, Value) { o.action = Action::ListPresets; }},
    {"--help", "", "", "show this help and exit", [](CliOptions& o, Spec, Value) { o.action = Action::Help; }},
    {"--version", "", "", "show the version and exit", [](CliOptions& o, Spec, Value) { o.action = Action::Version; }},
};

// Field rows come first, which is the order of --help. kRunOptions is itself filled during
// start-up, so the table must not be asked for by another file's static initialiser, which may run
// earlier.
std::vector<OptionSpec> MakeOptionTable() {
    std::vector<OptionSpec> options = FieldOptions();
    options.insert(options.end(), kRunOptions.begin(), kRunOptions.end());
    return options;
}

// Names must match in full; there are no abbreviations. The pointer leads into the static table
// and stays valid until the program ends.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& spec : OptionTable())
        if (spec.name == name) return &spec;
    return nullptr;
}

// A total and one of its own factors would contradict each other.
void CheckTotals(const CliOptions& options) {
    for (const TotalRule& rule : kTotalRules) {
        const DomeField& total = FieldOf(rule.total);
        // One factor is enough to clash, and the message names both. Gives asks whether the option
        // was on the line, so a factor given with its default value clashes too.
        if (options.Gives(total) && (options.Gives(FieldOf(rule.main)) || options.Gives(FieldOf(rule.secondary))))
            throw UsageError(std::string(total.option.name) + " sets the total; give it without " +
                             std::string(FieldOf(rule.main).option.name) + " and " +
                             std::string(FieldOf(rule.secondary).option.name));
    }
}

// The picture's settings mean nothing without a picture.
void CheckRender(const CliOptions& options) {
    // With --render given, both settings have a use and there is nothing to check.
    if (options.render) return;
    if (options.renderSize) throw UsageError("--size sets the picture of --render; give it with --render");
    if (options.povray) throw UsageError("--povray names the program of --render; give it with --render");
}

// A preset is a parameter file by name: it stands where --load would.
void TakePreset(CliOptions& options) {
    // From here on a preset is an ordinary loaded file to BuildDome, which reads only `load`. The
    // clash has to be tested before the assignment, which would overwrite the path of --load.
    if (!options.preset) return;
    if (options.load) throw UsageError("--preset and --load both give the starting values; give one of them");
    options.load = options.preset;
}

}  // namespace

// Compares addresses, not contents, so it answers correctly only for the field table's own
// entries, such as those FieldOf and DomeFields hand out.
bool CliOptions::Gives(const DomeField& field) const {
    return std::find(given.begin(), given.end(), &field) != given.end();
}

const std::vector<OptionSpec>& OptionTable() {
    // Built on the first call and kept, so that pointers to its rows, as FindOption returns them,
    // stay good.
    static const std::vector<OptionSpec> table = MakeOptionTable();
    return table;
}

// Expects the words without the program's name. The views need to last only for the call, since
// the apply functions copy what they keep.
CliOptions ParseCommandLine(const std::vector<std::string_view>& arguments) {
    CliOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view word = arguments[i];
        if (!word.starts_with("--"))
            throw UsageError("unexpected argument " + Quoted(word) + "; --help lists the options");
        std::optional<std::string_view> inlineValue;
        // Only the first equals sign splits: "--output-dir=a=b" gives the folder "a=b". With
        // nothing after the sign the value is present but empty, which is not the same as absent.
        if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
            inlineValue = word.substr(equals + 1);
            word = word.substr(0, equals);
        }
        const OptionSpec* spec = FindOption(word);
        if (!spec) throw UsageError("unknown option " + Quoted(word) + "; --help lists the options");
        if (spec->argument.empty()) {
            // Tests for presence, not content, so "--list=" is refused as well.
            if (inlineValue) throw UsageError(std::string(word) + " takes no value");
            spec->apply(options, *spec, {});
            continue;
        }
        std::string_view value;
        // The next word is used up even when it looks like an option: "--save --list" saves into a
        // file called "--list".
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
    // These run whatever the action is, so --help together with --size but without --render is
    // still a usage error.
    CheckTotals(options);
    CheckRender(options);
    TakePreset(options);
    return options;
}

// The order of steps matters: values first, then switches, then the totals worked out from them,
// then the functions. The shape must already hold the loaded file or the defaults, because what
// the line does not name is left as found.
void ApplyOptions(const CliOptions& options, CDomeShape& shape) {
    for (const DomeField* field : options.given) CopyField(*field, options.fields, shape);
    // A loaded file passes through the window's check boxes before it is
    // written: a switch shows checked only as 1, and is read back as 0 or 1.
    for (const DomeField& field : DomeFields())
        if (field.kind == FieldKind::Switch) SetChecked(field, ShowsChecked(field, shape), shape);
    // For options from ParseCommandLine the first two branches cannot both apply, since
    // CheckTotals has refused a total beside its factors.
    for (const TotalRule& rule : kTotalRules) {
        // A total given is the main count with no secondary lines, as the
        // window makes it while the wire frame is off; factors given make
        // their total; else the totals are the window's after a load.
        if (options.Gives(FieldOf(rule.total)))
            SetTotal(shape, rule, options.fields.*rule.total);
        else if (options.Gives(FieldOf(rule.main)) || options.Gives(FieldOf(rule.secondary)))
            FollowFactors(shape, rule);
        else
            TakeTotal(shape, shape, rule);
    }
    // Comes last so that the function slots are chosen with the catalogue indices of the line
    // already in the shape.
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
    // Help texts start at column 28, or two blanks past a longer option. "  --size WxH" has 12
    // characters and is padded to 28; one of 27 goes to 29. The target is at least the length plus
    // two, so resize never cuts. The accepted values go on a second line, indented by the same
    // width.
    for (const OptionSpec& spec : OptionTable()) {
        std::string left = "  " + std::string(spec.name);
        if (!spec.argument.empty()) left += " " + std::string(spec.argument);
        left.resize(std::max<std::size_t>(left.size() + 2, 28), ' ');
        text += left + std::string(spec.help) + "\n";
        if (!spec.accepts.empty()) text += std::string(left.size(), ' ') + std::string(spec.accepts) + "\n";
    }
    // The blank line sets this apart as the last paragraph, which CliDocumentation takes as its
    // closing text, so a paragraph added after it would take its place there.
    text +=
        "\nExit status: 0 written (or nothing to write), 1 a file could not be\n"
        "read or written, or POV-Ray was not found or made no picture, 2 a bad\n"
        "option, a loaded value the window would refuse or a grid too large to\n"
        "write. With --render, POV-Ray is looked for before anything is written;\n"
        "the picture is made last, after NAME.INC and the file of --save.\n";
    return text;
}

}  // namespace cupolith
