#include "render/render_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/file_error.h"

namespace cupolith {

std::filesystem::path TemporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    return variable != nullptr && *variable != '\0' ? variable : "/tmp";
}

RenderFolder::RenderFolder() {
    std::string pattern = (TemporaryFolder() / "cupolith-render-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw FileError("create", pattern, std::strerror(errno));
    }
    m_path = pattern;
}

RenderFolder::~RenderFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace cupolith
