// From a click on Render (or cupolith-cli --render) to the picture: the
// include file and the scene written into the render folder, POV-Ray run
// there, the picture read back, with the faces given to POV-Ray as the
// union of triangles and as a mesh2.
//
//   bench_render                                   all cases
//   bench_render --benchmark_filter=hemisphere     any Google Benchmark option
//
// POV-Ray is found as the window finds it (CUPOLITH_POVRAY, else PATH).
// Each case is a few whole renders: the times are seconds of wall clock.
#include <benchmark/benchmark.h>

#include <string>

#include "render/render_dome.h"

using namespace cupolith;

namespace {

constexpr RenderSize kPicture{640, 480};

// The default hemisphere at 400 x 160 cells, smooth, without the wire frame.
CDomeShape SmoothHemisphere() {
    CDomeShape shape;
    shape.m_Wire = 0;
    shape.m_Smooth = 1;
    shape.m_Meridian = 80;  // per side, 5 sides
    shape.m_Parallel = 160;
    return shape;
}

void RenderClick(benchmark::State& state, const CDomeShape& dome, FaceFormat format) {
    const auto povray = FindPovray(PovrayFromEnvironment());
    if (!povray) {
        state.SkipWithError(PovrayNotFoundText(PovrayFromEnvironment()).c_str());
        return;
    }
    for (auto _ : state) {
        CDomeShape shape = dome;
        const RenderedPicture picture = RenderDome(shape, "", kPicture, *povray, {}, format);
        if (!picture.run.Succeeded()) {
            state.SkipWithError(RenderFailureText(picture.run).c_str());
            return;
        }
        benchmark::DoNotOptimize(picture.png.data());
    }
}

void Configure(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

}  // namespace

BENCHMARK_CAPTURE(RenderClick, hemisphere_400x160_smooth_union, SmoothHemisphere(), FaceFormat::Union)
    ->Apply(Configure);
BENCHMARK_CAPTURE(RenderClick, hemisphere_400x160_smooth_mesh2, SmoothHemisphere(), FaceFormat::Mesh2)
    ->Apply(Configure);
BENCHMARK_CAPTURE(RenderClick, default_dome_union, CDomeShape(), FaceFormat::Union)->Apply(Configure);
BENCHMARK_CAPTURE(RenderClick, default_dome_mesh2, CDomeShape(), FaceFormat::Mesh2)->Apply(Configure);

BENCHMARK_MAIN();
