// The private folder a render works in: a fresh folder of its own under
// the system's temporary folder (TMPDIR), readable by its owner alone,
// removed with everything in it when the render is over, however it ends.
#pragma once

#include <filesystem>
#include <string_view>

namespace cupolith {

// The system's temporary folder: TMPDIR's, or /tmp where TMPDIR is unset or
// empty (an empty one names no folder; mktemp(1) takes it as unset too).
std::filesystem::path TemporaryFolder();

// A render folder's name: this, then mkdtemp's six characters.
inline constexpr std::string_view kRenderFolderStem = "cupolith-render-";

// A process killed outright (SIGKILL) cannot remove its folder, so each
// render holds a lock on this file in its folder while it lives, and
// every new render folder removes the render folders of the same user
// whose lock is free.
inline constexpr std::string_view kRenderLockName = "cupolith-render.lock";

// Removes the render folders in `temporary` that renders killed outright
// left behind; every new RenderFolder does it in its own temporary
// folder. Quietly passes over what it cannot look at or remove.
void RemoveAbandonedRenderFolders(const std::filesystem::path& temporary);

class RenderFolder {
public:
    // Throws FileError when no folder can be made.
    RenderFolder();
    ~RenderFolder();
    RenderFolder(const RenderFolder&) = delete;
    RenderFolder& operator=(const RenderFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    int m_lock = -1;  // the lock file, held while the folder lives
};

}  // namespace cupolith
