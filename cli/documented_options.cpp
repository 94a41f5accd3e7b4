/*
 * Takes the rows of the option table and cuts the help text at its first and last blank lines into
 * description and closing prose.
 */
#include "cli/documented_options.h"

#include "cli/cli_options.h"

namespace cupolith {

namespace {

// --help reads: usage line, description, blank line, options, blank line,
// closing paragraph.
std::string Paragraph(const std::string& text, std::size_t begin, std::size_t end) {
    return text.substr(begin, end - begin);
}

}  // namespace

CliDocumentation DocumentCommandLine() {
    CliDocumentation documentation;
    // The entries are views into the table's own strings, which last for the whole run.
    for (const OptionSpec& spec : OptionTable())
        documentation.options.push_back({spec.name, spec.argument, spec.help, spec.accepts});
    const std::string usage = UsageText();
    const std::size_t firstLineEnd = usage.find('\n') + 1;
    const std::size_t descriptionEnd = usage.find("\n\n", firstLineEnd);
    const std::size_t closingBegin = usage.rfind("\n\n") + 2;
    // The + 1 keeps the description's last line end and drops the blank line after it.
    documentation.description = Paragraph(usage, firstLineEnd, descriptionEnd + 1);
    documentation.closing = Paragraph(usage, closingBegin, usage.size());
    return documentation;
}

}  // namespace cupolith
