// Calls of Linux that emscripten's C library does not have. The program
// already meets each of these failures on some Linux system (a file system
// without extended attributes), and goes on as it does there.
#include <cerrno>
#include <cstddef>

#include <sys/types.h>

extern "C" {

ssize_t lgetxattr(const char*, const char*, void*, std::size_t) {
    errno = ENOTSUP;
    return -1;
}

ssize_t llistxattr(const char*, char*, std::size_t) {
    errno = ENOTSUP;
    return -1;
}

int fsetxattr(int, const char*, const void*, std::size_t, int) {
    errno = ENOTSUP;
    return -1;
}

// Only POV-Ray's child process asks for it, and the web edition starts none.
int prctl(int, ...) {
    errno = EINVAL;
    return -1;
}
}
