// The room a render is told it takes against what POV-Ray 3.7 was seen to
// write: the picture's buffer in a file where the picture is too large for
// its memory, and its log, at sizes either side of where it changes.
#include <gtest/gtest.h>

#include "formats/size_bound.h"
#include "render/render_dome.h"
#include "render/render_room.h"

using namespace cupolith;

namespace {

struct Seen {
    RenderSize size;
    std::uint64_t bytes;  // the largest file POV-Ray had, 0 for none
};

TEST(RenderRoom, CountsThePictureBufferWherePovRayWroteOne) {
    const Seen seen[] = {
        {{2048, 2048}, 0},         {{2592, 2592}, 0},         {{8192, 819}, 0},          {{8192, 826}, 135331864},
        {{2896, 2896}, 167751704}, {{2897, 2897}, 167854104}, {{4096, 4096}, 335544344}, {{8192, 8192}, 1342177304},
    };
    for (const Seen& s : seen) {
        const std::uint64_t bound = PictureBufferBound(s.size);
        EXPECT_GE(bound, s.bytes) << s.size.width << "x" << s.size.height;
        // Where POV-Ray kept the picture in its memory, a little is allowed
        // for: it did so up to 129 MiB of pixels, which is not promised.
        if (s.bytes == 0 && s.size.width * s.size.height * 20 <= (128 << 20)) {
            EXPECT_EQ(bound, 0u) << s.size.width << "x" << s.size.height;
        }
        if (s.bytes != 0) {
            EXPECT_LE(bound, s.bytes + 8192) << s.size.width << "x" << s.size.height;
        }
    }
}

TEST(RenderRoom, CountsTheLogPovRayWrote) {
    // The log of the default dome, its count lines and all.
    const Seen seen[] = {
        {{320, 240}, 8300},     {{1024, 1024}, 46162},   {{2048, 2048}, 171807},
        {{4096, 4096}, 697389}, {{8192, 8192}, 2806012},
    };
    for (const Seen& s : seen) {
        EXPECT_GE(RenderLogBound(s.size), s.bytes) << s.size.width << "x" << s.size.height;
        EXPECT_LE(RenderLogBound(s.size), 2 * s.bytes + 65536) << s.size.width << "x" << s.size.height;
    }
}

TEST(RenderRoom, AddsTheIncludeFileThePictureAndWhatPovRayWritesBesideIt) {
    const CDomeShape shape;
    for (const RenderSize size : {RenderSize{8, 8}, RenderSize{640, 480}, RenderSize{8192, 8192}}) {
        const std::uint64_t parts = DiskSpaceBound(shape, "Dome", kRenderFaceFormat) +
                                    PngBound(size.width, size.height) + RenderLogBound(size) + PictureBufferBound(size);
        const std::uint64_t bound = RenderRoomBound(shape, "Dome", size);
        EXPECT_GT(bound, parts) << size.width << "x" << size.height;  // and the scene
        EXPECT_LT(bound, parts + 16384) << size.width << "x" << size.height;
    }
    // Nothing to write, nothing to render: only POV-Ray's part is left,
    // and POV-Ray is not started.
    CDomeShape nothing;
    nothing.m_Face = nothing.m_Wire = 0;
    EXPECT_LT(RenderRoomBound(nothing, "", {640, 480}), RenderRoomBound(shape, "", {640, 480}));
}

}  // namespace
