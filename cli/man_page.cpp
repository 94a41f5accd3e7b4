/*
 * Builds the whole manual page as one string of roff. ManPage takes the options and the prose from
 * DocumentCommandLine, writes the fixed sections around them and calls WriteOption for each
 * option. Text from the table goes through Roff to be escaped; the literals in ManPage and
 * WriteOption are roff already and must not, or their backslashes would print.
 */
#include "cli/man_page.h"

#include <sstream>
#include <string_view>

#include "cli/documented_options.h"

namespace cupolith {

namespace {

// Text as roff shows it literally: backslashes escaped, hyphens as minus
// signs (so that options can be searched and pasted), and no line taken
// for a request.
std::string Roff(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        // The zero-width \& keeps a leading period or quote from being read as a request: ".DOM"
        // becomes "\&.DOM".
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

// The help's lines were broken for a terminal; man fills its own.
std::string Unwrapped(std::string_view text) {
    // Trailing newlines go first, so that "a\nb\n" becomes "a b" with no space left at the end.
    std::string out(text);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

void WriteOption(std::ostringstream& page, const DocumentedOption& option) {
    page << ".TP\n\\fB" << Roff(option.name) << "\\fR";
    if (!option.argument.empty()) page << " \\fI" << Roff(option.argument) << "\\fR";
    page << '\n' << Roff(option.help);
    // The full stop is added below, so neither help nor accepts should end in one.
    if (!option.accepts.empty()) page << ": " << Roff(option.accepts);
    page << ".\n";
}

}  // namespace

std::string ManPage() {
    const CliDocumentation documentation = DocumentCommandLine();
    std::ostringstream page;
    page << ".TH CUPOLITH\\-CLI 1 \"\" \"Cupolith " CUPOLITH_VERSION "\" \"User Commands\"\n"
         << ".SH NAME\ncupolith\\-cli \\- write architectural domes as POV\\-Ray include files\n"
         << ".SH SYNOPSIS\n.B cupolith\\-cli\n[\\fIOPTION\\fR]...\n"
         << ".SH DESCRIPTION\n"
         << Roff(Unwrapped(documentation.description)) << '\n'
         << ".PP\nValues can be given as \\fB\\-\\-option value\\fR or \\fB\\-\\-option=value\\fR.\n"
         << ".SH OPTIONS\n";
    for (const DocumentedOption& option : documentation.options) WriteOption(page, option);
    page << ".SH EXIT STATUS\n"
         << Roff(Unwrapped(documentation.closing)) << '\n'
         << ".SH FILES\n.TP\n.I PREFIX/share/cupolith/presets/*.DOM\n"
         << "the gallery's domes that \\fB\\-\\-preset\\fR and \\fB\\-\\-list\\-presets\\fR name.\n"
         << ".SH SEE ALSO\n.BR cupolith (1),\n.BR povray (1)\n";
    return page.str();
}

}  // namespace cupolith
