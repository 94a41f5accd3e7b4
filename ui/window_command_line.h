// The window's command line: `cupolith [FILE.DOM]`, with --help and
// --version answered as any command line program answers them, without
// needing a display.
#pragma once

#include <QString>
#include <optional>

class QApplication;

namespace cupolith {

// Prints the help or the version and ends the program when the line asks
// for one; otherwise returns and the window can be made. Runs before the
// QApplication exists, so that a terminal without a display gets its answer.
void AnswerHelpAndVersion(int argc, char** argv);

// The parameter file to open at start, after Qt took its own options
// (-platform, -style, ...). An unknown option or more than one file ends
// the program with a message and status 1.
std::optional<QString> FileToOpen(const QApplication& application);

}  // namespace cupolith
