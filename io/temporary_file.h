// The temporary files a write makes beside its target: without a name
// (O_TMPFILE) where the file system has them, else with a short name of
// the program's own, which a stop signal removes (RemoveNamedTemporaries)
// so that nothing is left behind whenever the process ends.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace cupolith {

// A file without a name in the open folder `folder`, or a named one, whose
// name `name` then holds. Returns the descriptor, or -1 with errno set.
int OpenTemporary(int folder, mode_t mode, std::string& name);

// Hands `make` names of the program's own until it makes a new entry of
// one in the folder: `make` returns 0, EEXIST for a name taken, or another
// errno. The entry made is a named temporary from then on. Returns 0 or
// the errno; `name` holds the name made, empty after a failure.
int MakeTemporaryEntry(int folder, std::string& name, const std::function<int(const std::string&)>& make);

// Renames a named temporary to `as` in its folder, where it is one no more;
// returns 0 or the errno of the rename, which leaves it as it was.
int RenameTemporary(int folder, std::string& name, const std::string& as);

// Ends what OpenTemporary or MakeTemporaryEntry began for a named file:
// unlinks it and forgets it. Nothing for an unnamed one.
void RemoveTemporary(int folder, std::string& name) noexcept;

// For a signal handler about to end the process: removes the named
// temporary files of the writes under way. Async-signal-safe.
void RemoveNamedTemporaries() noexcept;

}  // namespace cupolith
