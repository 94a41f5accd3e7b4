#include "formats/dome_writer.h"

namespace cupolith {

PrintReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format) {
    return FaceFormatOf(format).write(shape, name, options);
}

}  // namespace cupolith
