#include "formats/file_frame.h"

#include <system_error>

#include "io/atomic_file.h"
#include "text/dome_identifier.h"

namespace cupolith {

WriteReport WriteFileFrame(std::string_view name, std::string_view extension, const WriteOptions& options,
                           std::uint64_t cells, const FileContents& contents, std::uint64_t roomNeeded) {
    const std::string id = DomeIdentifier(name);
    AtomicFile file(TargetPath(options.folder, id + std::string(extension)), roomNeeded);
    OrderedSink sink(file, options.progress, cells);
    const std::uint64_t ownElements = contents(sink, id, file.target());
    sink.Finish();
    file.Commit();

    WriteReport report;
    report.written = true;
    report.path = file.target();
    report.elements = sink.elements() + ownElements;
    report.leftOut = sink.leftOut();
    return report;
}

std::filesystem::path TargetPath(const std::filesystem::path& folder, const std::string& fileName) {
    std::filesystem::path target = folder / fileName;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(target, error);
    return error ? target : absolute;
}

}  // namespace cupolith
