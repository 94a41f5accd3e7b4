// A scratch list for a part of a file that must come after something only
// known once the part is written (a mesh2 states how many faces follow
// before the faces, and a face is only known to be drawable once computed).
// The bytes go to a file without a name in the folder of the file the
// target replaces, so the disk that takes the result also takes the
// scratch and nothing is left behind, even when the program is killed;
// memory stays one buffer whatever the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "output/atomic_file.h"
#include "output/ordered_sink.h"
#include "output/write_all.h"

namespace cupolith {

class SpoolFile {
public:
    // Creates the scratch file beside `target` (beside the file a link
    // leads to); throws FileError naming the target, as every later
    // failure does.
    explicit SpoolFile(std::filesystem::path target);
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    void Write(std::string_view bytes);

    // Hands every byte written so far to the sink as text, in order, a
    // chunk at a time, asking its progress callback after each.
    void CopyTo(OrderedSink& sink);

    std::uint64_t size() const { return m_size; }

    // Tests make a write fail after this many more bytes reach the disk, as
    // a full disk would; negative (the default) never fails.
    static void InjectFailureAfter(long long bytes);

private:
    [[noreturn]] void Fail(int error) const;

    std::filesystem::path m_target;
    FolderHandle m_folder;
    int m_fd = -1;
    WriteBuffer m_buffer;
    std::uint64_t m_size = 0;
};

}  // namespace cupolith
