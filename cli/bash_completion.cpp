/*
 * Builds the text of a bash script that completes the options of cupolith-cli and their values.
 * BashCompletion walks the documented options, asks ValueCompletion for the shell call that suits
 * each argument, and writes that call as one arm of a case on the previous word. The calls name
 * shell functions defined in kHelpers, so that text goes out first. The small string functions
 * turn words and file extensions into quoted shell text, which keeps each arm on one line.
 */
#include "cli/bash_completion.h"

#include <cctype>
#include <sstream>
#include <string_view>

#include "cli/documented_options.h"
#include "geometry/catalogue.h"

namespace cupolith {

namespace {

// A word in single quotes, as bash reads it back unchanged.
std::string Quoted(std::string_view word) {
    std::string out = "'";
    // A single-quoted string cannot hold a quote, so each one closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// "*.DOM" matching any letter case: "*.[Dd][Oo][Mm]".
std::string AnyCaseGlob(std::string_view extension) {
    std::string glob = "*.";
    // Unsigned, because isalpha, toupper and tolower are undefined for negative values other than
    // EOF.
    for (unsigned char c : extension) {
        if (std::isalpha(c))
            glob += std::string("[") + static_cast<char>(std::toupper(c)) + static_cast<char>(std::tolower(c)) + "]";
        else
            glob += static_cast<char>(c);
    }
    return glob;
}

// The values a word list offers, one a line, for the helper function.
std::string WordList(const std::vector<std::string>& words) {
    std::string list = "$'";
    for (const std::string& word : words) {
        for (char c : word)
            list += c == '\'' ? std::string("\\'") : c == '\\' ? std::string("\\\\") : std::string(1, c);
        // Writes a backslash and an n, not a line break; bash makes the break when it reads the
        // $'...' string. The words a and b give $'a\nb\n'.
        list += "\\n";
    }
    return list + "'";
}

// Empty parts are kept: "a||b" gives three words and an empty text gives one. The shell helper
// skips empty words.
std::vector<std::string> SplitAlternatives(std::string_view text) {
    std::vector<std::string> words;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        // Without a further bar the end is the text's size, so begin moves past it and the loop
        // stops: "on|off" is cut at 2, then at 6, and begin ends at 7.
        const std::size_t end = std::min(text.find('|', begin), text.size());
        words.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

// Tells literal choices from placeholders: "on|off" passes, while "W|H" and a lone "on" do not.
bool IsLowerWordList(std::string_view argument) {
    if (argument.find('|') == std::string_view::npos) return false;
    for (unsigned char c : argument)
        if (std::isupper(c)) return false;
    return true;
}

// The shell code that completes the value of `option`, or empty when the
// value is free text or a number the user types.
std::string ValueCompletion(const DocumentedOption& option) {
    const std::string_view argument = option.argument;
    for (Catalogue catalogue : {Catalogue::Base, Catalogue::Slope, Catalogue::Window}) {
        // The option's name without its two leading dashes is compared, so names must have at
        // least two characters or substr throws.
        if (option.name.substr(2) != CatalogueName(catalogue)) continue;
        std::vector<std::string> labels;
        for (int i = 0; i < CatalogueSize(catalogue); ++i) labels.emplace_back(*CatalogueLabel(catalogue, i));
        return "_cupolith_cli_words " + WordList(labels);
    }
    if (argument.starts_with("FILE."))
        return "_cupolith_cli_files " + Quoted(AnyCaseGlob(argument.substr(std::string_view("FILE.").size())));
    if (argument == "DIR") return "_cupolith_cli_folders";
    if (argument == "PROGRAM") return "_cupolith_cli_programs";
    if (option.name == "--preset") return "_cupolith_cli_presets";
    if (IsLowerWordList(argument)) return "_cupolith_cli_words " + WordList(SplitAlternatives(argument));
    return {};
}

// The helpers read cur, a local of _cupolith_cli, which bash lets called functions see.
constexpr std::string_view kHelpers =
    R"bash(# bash completion for cupolith-cli, made by cupolith-cli from its own option
# table when it was built.

# The words of the list $1 (one a line) that begin with the word being typed.
_cupolith_cli_words() {
    local word typed=${cur//\\/}
    typed=${typed#[\'\"]}
    while IFS= read -r word; do
        [[ -n $word && $word == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$word")")
    done <<< "$1"
}
_cupolith_cli_files() {
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -X "!$1" -- "$cur") $(compgen -d -- "$cur"))
}
_cupolith_cli_folders() {
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -d -- "$cur"))
}
_cupolith_cli_programs() {
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -c -- "$cur"))
}
# The presets the program itself finds.
_cupolith_cli_presets() {
    _cupolith_cli_words "$("${COMP_WORDS[0]}" --list-presets 2>/dev/null)"
}
)bash";

}  // namespace

std::string BashCompletion() {
    const CliDocumentation documentation = DocumentCommandLine();
    std::ostringstream script;
    script << kHelpers << '\n'
           << "_cupolith_cli() {\n"
           << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           << "    COMPREPLY=()\n"
           << "    case $prev in\n";
    std::string typedValues;
    for (const DocumentedOption& option : documentation.options) {
        if (option.argument.empty()) continue;
        const std::string completion = ValueCompletion(option);
        // Options without a completion are pooled into one pattern, such as --a|--b, whose arm
        // returns before option names are offered.
        if (completion.empty()) {
            typedValues += typedValues.empty() ? "" : "|";
            typedValues += option.name;
            continue;
        }
        script << "        " << option.name << ") " << completion << "; return ;;\n";
    }
    // A number or a text: nothing to offer but what the user types.
    if (!typedValues.empty()) script << "        " << typedValues << ") return ;;\n";
    script << "    esac\n    local options=(";
    for (const DocumentedOption& option : documentation.options) script << ' ' << option.name;
    // The line-break IFS must be set before compgen runs: it joins the options array and also
    // splits the list and the result.
    script << " )\n"
           << "    local IFS=$'\\n'\n"
           << "    COMPREPLY=($(compgen -W \"${options[*]}\" -- \"$cur\"))\n"
           << "}\n"
           << "complete -F _cupolith_cli cupolith-cli\n";
    return script.str();
}

}  // namespace cupolith
