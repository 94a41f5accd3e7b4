// The private folder a render works in: a fresh folder of its own under
// the system's temporary folder (TMPDIR), readable by its owner alone,
// removed with everything in it when the render is over, however it ends.
#pragma once

#include <filesystem>

namespace cupolith {

// The system's temporary folder: TMPDIR's, or /tmp where TMPDIR is unset or
// empty (an empty one names no folder; mktemp(1) takes it as unset too).
std::filesystem::path TemporaryFolder();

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
};

}  // namespace cupolith
