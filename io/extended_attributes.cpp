#include "io/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>

namespace cupolith {

namespace {

// A read of a list or a value whose size may change between the call that
// tells it and the call that fills it: asked again while it grows.
template <typename Read>
bool ReadGrowing(std::string& into, Read read) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return false;
        into.resize(static_cast<std::size_t>(size));
        const ssize_t got = read(into.data(), into.size());
        if (got >= 0) {
            into.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// What a file system or a process may refuse without anything being
// wrong, and an attribute or a file gone meanwhile: the new file is then
// as a file made anew would be.
bool MayBeLeftOut(int error) {
    return error == ENOTSUP || error == EPERM || error == EACCES || error == ENODATA || error == ENOENT;
}

}  // namespace

int CopyExtendedAttributes(const std::filesystem::path& from, int to) {
    std::string names;
    const auto list = [&](char* into, std::size_t size) { return ::llistxattr(from.c_str(), into, size); };
    if (!ReadGrowing(names, list)) return MayBeLeftOut(errno) ? 0 : errno;
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        const auto get = [&](char* into, std::size_t size) {
            return ::lgetxattr(from.c_str(), name.c_str(), into, size);
        };
        if (!ReadGrowing(value, get)) {
            if (MayBeLeftOut(errno)) continue;
            return errno;
        }
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0 && !MayBeLeftOut(errno)) return errno;
    }
    return 0;
}

}  // namespace cupolith
