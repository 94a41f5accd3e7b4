// The extended attributes of a file carried to the file that replaces it:
// the user's own (user.*), the access list (system.posix_acl_access) and
// whatever else the process may set, as the mode and the owner are.
#pragma once

#include <filesystem>

namespace cupolith {

// Copies every attribute of the file at `from` (not followed if a link) to
// the open file `to`. One the file system or the process may not have is
// left out (ENOTSUP, EPERM, EACCES); returns 0, or the errno of a set that
// failed otherwise (a full disk, an I/O error).
int CopyExtendedAttributes(const std::filesystem::path& from, int to);

}  // namespace cupolith
