// Feeds arbitrary bytes to the parameter-file reader. Beyond not crashing,
// reading must be exact: the name is the bytes before the first line feed,
// the block bytes land where the layout puts them and every byte the input
// does not hold keeps the previous record's value, which the re-encoded
// record shows byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "geometry/dome_shape.h"
#include "params/dome_file.h"
#include "params/dome_file_fields.h"
#include "params/record_check.h"

using namespace cupolith;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "parameter file reader: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const CDomeShape before;
    CDomeShape shape = before;
    std::istringstream in(input);
    const DomeFileContents contents = DecodeDomeFile(in, shape);

    const std::size_t lineFeed = input.find('\n');
    const std::size_t nameBytes = lineFeed == std::string::npos ? size : lineFeed;
    Require(contents.name == input.substr(0, nameBytes), "name is not the bytes before the first line feed");
    const std::size_t blockStart = lineFeed == std::string::npos ? size : lineFeed + 1;
    const std::size_t available = std::min(kDomeBlockSize, size - blockStart);
    Require(contents.blockBytes == available, "wrong count of block bytes");

    if (lineFeed != std::string::npos) {
        std::string expected = EncodeDomeFile(before, contents.name);
        expected.replace(blockStart, available, input, blockStart, available);
        Require(EncodeDomeFile(shape, contents.name) == expected, "record does not hold exactly the file's bytes");
    } else {
        Require(EncodeDomeFile(shape, "") == EncodeDomeFile(before, ""), "a file without a block changed the record");
    }

    // What the callers do next with a loaded record.
    shape.SelectFunctions();
    (void)FirstOutOfRange(shape);
    if (!contents.Complete()) {
        Require(!FieldsNotFullyRead(contents.blockBytes).empty(), "short file without fields kept");
        (void)DescribeShortFile("fuzz.DOM", contents);
    }
    return 0;
}
