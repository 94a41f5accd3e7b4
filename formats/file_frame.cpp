/*
 * Puts a format's contents into their destination and reports the result. WriteFileFrame resolves
 * the target and passes a callback to WriteToSinkOrFile, which runs it on the options' sink or on
 * an AtomicFile, committed only after the callback returns.
 */
#include "formats/file_frame.h"

#include <system_error>

#include "io/atomic_file.h"
#include "text/dome_identifier.h"

namespace cupolith {

WriteReport WriteFileFrame(std::string_view name, std::string_view extension, const WriteOptions& options,
                           std::uint64_t cells, const FileContents& contents, std::uint64_t roomNeeded) {
    const std::string id = DomeIdentifier(name);
    const std::filesystem::path target = TargetPath(options.folder, id + std::string(extension));
    WriteReport report;
    report.path = WriteToSinkOrFile(options, target, roomNeeded, [&](ByteSink& out) {
        OrderedSink sink(out, options.progress, cells);
        const std::uint64_t ownElements = contents(sink, id, target);
        // Finish comes before the counts are read, and inside the callback, so that it also
        // precedes Commit.
        sink.Finish();
        report.elements = sink.elements() + ownElements;
        report.leftOut = sink.leftOut();
    });
    // An exception skips this line; with the options' sink it is reached too, with an empty path.
    report.written = true;
    return report;
}

std::filesystem::path WriteToSinkOrFile(const WriteOptions& options, const std::filesystem::path& target,
                                        std::uint64_t roomNeeded, const std::function<void(ByteSink&)>& write) {
    if (options.sink != nullptr) {
        write(*options.sink);
        return {};
    }
    AtomicFile file(target, roomNeeded);
    write(file);
    return file.Commit();
}

std::filesystem::path TargetPath(const std::filesystem::path& folder, const std::string& fileName) {
    std::filesystem::path target = folder / fileName;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(target, error);
    // The error_code overload reports failure without throwing, and the joined path is then
    // returned as it is.
    return error ? target : absolute;
}

}  // namespace cupolith
