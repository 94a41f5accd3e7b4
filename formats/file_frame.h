// What every dome file has around its contents, whatever the format: the
// name from the dome's identifier, the file that replaces its target only
// when complete (or the options' sink), the ordered sink with the
// progress, and the report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "formats/write_options.h"
#include "text/ordered_sink.h"

namespace cupolith {

// Writes the contents of one file through the sink; returns the elements
// it counted itself, beyond those the sink counted.
using FileContents =
    std::function<std::uint64_t(OrderedSink& sink, const std::string& id, const std::filesystem::path& target)>;

// Creates ID + extension in the options' folder (ID the dome name's
// identifier), has `contents` fill it, reporting `cells` cells in all to
// the progress, and puts it in place. Throws FileError or WriteCancelled,
// and leaves the previous file alone then; NoRoomError, before anything is
// written, when `roomNeeded` bytes (size_bound.h) do not fit on the disk.
// The caller refuses a grid that is too large, or a dome with nothing
// switched on, before calling.
WriteReport WriteFileFrame(std::string_view name, std::string_view extension, const WriteOptions& options,
                           std::uint64_t cells, const FileContents& contents, std::uint64_t roomNeeded = 0);

// Has `write` fill the options' sink, or else a file that replaces `target`
// once `write` is done (NoRoomError first when `roomNeeded` bytes do not
// fit); returns the file's path, empty for the sink.
std::filesystem::path WriteToSinkOrFile(const WriteOptions& options, const std::filesystem::path& target,
                                        std::uint64_t roomNeeded, const std::function<void(ByteSink&)>& write);

// folder / fileName, made absolute when it can be, as the report shows it.
std::filesystem::path TargetPath(const std::filesystem::path& folder, const std::string& fileName);

}  // namespace cupolith
