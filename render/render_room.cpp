#include "render/render_room.h"

#include <algorithm>
#include <limits>

#include "formats/dome_writer.h"
#include "formats/size_bound.h"
#include "render/render_dome.h"
#include "render/scene.h"
#include "text/dome_identifier.h"

namespace cupolith {

namespace {

// What POV-Ray 3.7 writes, as measured at many sizes: it holds the
// picture as five floats a pixel while it renders, in its memory up to a
// little over 128 MiB of them and beyond in a file (a header of 24 bytes,
// then the pixels in runs of 1024); it renders in blocks of 32 x 32 pixels
// and logs one count line, of 44 bytes at most, per block done.
constexpr std::uint64_t kBytesPerHeldPixel = 20;
constexpr std::uint64_t kHeldInMemory = std::uint64_t{128} << 20;
constexpr std::uint64_t kBufferRun = 1024;
constexpr std::uint64_t kBufferHeader = 4096;
constexpr std::uint64_t kBlockSide = 32;
constexpr std::uint64_t kLogLinePerBlock = 64;
// Its banner, its options and its statistics.
constexpr std::uint64_t kLogFrame = 64 * 1024;

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t Pixels(RenderSize size) {
    return static_cast<std::uint64_t>(std::max(size.width, 0)) * static_cast<std::uint64_t>(std::max(size.height, 0));
}

std::uint64_t Blocks(int side) { return (static_cast<std::uint64_t>(std::max(side, 0)) + kBlockSide - 1) / kBlockSide; }

}  // namespace

std::uint64_t PictureBufferBound(RenderSize size) {
    const std::uint64_t pixels = Pixels(size);
    if (kBytesPerHeldPixel * pixels <= kHeldInMemory) return 0;
    const std::uint64_t runs = (pixels + kBufferRun - 1) / kBufferRun;
    return kBytesPerHeldPixel * kBufferRun * runs + kBufferHeader;
}

std::uint64_t RenderLogBound(RenderSize size) {
    return kLogFrame + kLogLinePerBlock * Blocks(size.width) * Blocks(size.height);
}

std::uint64_t RenderRoomBound(const CDomeShape& shape, std::string_view name, RenderSize size) {
    const std::uint64_t include = DiskSpaceBound(shape, name, kRenderFaceFormat);
    const std::uint64_t scene = RenderSceneText(shape, DomeIdentifier(name)).size();
    const std::uint64_t povray =
        Add(RenderLogBound(size), Add(PngBound(size.width, size.height), PictureBufferBound(size)));
    return Add(include, Add(scene, povray));
}

}  // namespace cupolith
