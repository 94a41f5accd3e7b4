// Whether a standard stream is a terminal, as node sees it: emscripten's own
// answer is yes for every standard stream, which would put cupolith-cli's
// progress line into a pipe or a file.
#include <emscripten.h>

EM_JS(int, NodeIsTerminal, (int fd), { return require("tty").isatty(fd) ? 1 : 0; });

extern "C" int isatty(int fd) { return NodeIsTerminal(fd); }
