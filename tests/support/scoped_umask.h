// The process's umask set for a scope, and the one before put back: new
// files, the program's and its children's, get the mode it leaves.
#pragma once

#include <sys/stat.h>

namespace cupolith {

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};

}  // namespace cupolith
