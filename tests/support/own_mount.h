// The skip message of a test that mounts a tiny tmpfs of its own to fill
// a disk: what it needs and why. The mount is made in a private mount
// namespace, which takes root's right to mount and a root folder that is a
// mount point: a container has both, a plain chroot has not.
#pragma once

#include <string>
#include <string_view>

namespace cupolith {

inline std::string NeedsOwnMount(std::string_view because) {
    return "needs a private mount namespace with the right to mount a tmpfs in it (root, not in a plain chroot) "
           "because " +
           std::string(because);
}

}  // namespace cupolith
