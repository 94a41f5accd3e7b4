// How fast the preview follows the user: a redraw of the sampled dome (what
// a drag costs), and the sampling itself (what a changed field costs on top
// of a redraw), for the default dome and a 200 x 100 grid.
//
//   bench_preview                                  all cases
//   bench_preview --benchmark_filter=Redraw        any Google Benchmark option
//
// The image is the size of the pane's drawing area at the window's usual
// size; a second size shows how the cost grows with the pixels.
#include <benchmark/benchmark.h>

#include "ui/preview/preview_renderer.h"
#include "view/framing.h"
#include "view/orbit_camera.h"
#include "view/preview_mesh.h"

using namespace cupolith;

namespace {

constexpr int kPaneWidth = 440;
constexpr int kPaneHeight = 392;

CDomeShape DefaultDome(bool smooth) {
    CDomeShape shape;
    shape.m_Smooth = smooth ? 1 : 0;
    return shape;
}

// 200 columns and 100 rows, wire lattice alike, main lines every 5th.
CDomeShape Grid200x100(bool smooth) {
    CDomeShape shape;
    shape.m_MainMeridian = 8;
    shape.m_SecondaryMeridian = 4;
    shape.m_Meridian = 40;
    shape.m_MainParallel = 20;
    shape.m_SecondaryParallel = 4;
    shape.m_Parallel = 100;
    shape.m_Smooth = smooth ? 1 : 0;
    shape.m_Twist = 30;
    return shape;
}

CDomeShape ShapeFor(const benchmark::State& state) {
    const bool smooth = state.range(1) != 0;
    return state.range(0) == 0 ? DefaultDome(smooth) : Grid200x100(smooth);
}

void Label(benchmark::State& state, const PreviewMesh& mesh, int width, int height) {
    state.SetLabel(std::string(state.range(0) == 0 ? "default dome" : "200x100 grid") +
                   (state.range(1) != 0 ? ", smooth" : ", flat") + ", " + std::to_string(mesh.triangles.size()) +
                   " triangles, " + std::to_string(mesh.lines.size()) + " lines, " + std::to_string(width) + "x" +
                   std::to_string(height));
}

// One frame of a drag: the camera moves, the mesh stays.
void BM_Redraw(benchmark::State& state) {
    const CDomeShape shape = ShapeFor(state);
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    const int width = static_cast<int>(state.range(2));
    const int height = width * kPaneHeight / kPaneWidth;
    OrbitCamera camera;
    camera.Frame(FrameMesh(mesh));
    for (auto _ : state) {
        camera.Orbit(1, 0);
        QImage image = RenderPreview(mesh, camera, QSize(width, height));
        benchmark::DoNotOptimize(image.constBits());
    }
    Label(state, mesh, width, height);
}

// A changed field: the dome is sampled again, then drawn.
void BM_SampleAndRedraw(benchmark::State& state) {
    const CDomeShape shape = ShapeFor(state);
    OrbitCamera camera;
    std::size_t triangles = 0;
    PreviewMesh last;
    for (auto _ : state) {
        PreviewMesh mesh = BuildPreviewMesh(shape);
        camera.Frame(FrameMesh(mesh));
        QImage image = RenderPreview(mesh, camera, QSize(kPaneWidth, kPaneHeight));
        benchmark::DoNotOptimize(image.constBits());
        triangles = mesh.triangles.size();
        last = std::move(mesh);
    }
    benchmark::DoNotOptimize(triangles);
    Label(state, last, kPaneWidth, kPaneHeight);
}

// The sampling alone.
void BM_Sample(benchmark::State& state) {
    const CDomeShape shape = ShapeFor(state);
    PreviewMesh last;
    for (auto _ : state) {
        last = BuildPreviewMesh(shape);
        benchmark::DoNotOptimize(last.nodes.data());
    }
    Label(state, last, 0, 0);
}

// Arguments: shape (0 default, 1 the 200 x 100 grid), smooth (0, 1), width.
void Shapes(benchmark::internal::Benchmark* b, bool sizes) {
    for (int grid : {0, 1}) {
        for (int smooth : {0, 1}) {
            b->Args({grid, smooth, kPaneWidth});
            if (sizes) {
                b->Args({grid, smooth, 2 * kPaneWidth});
            }
        }
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Redraw)->Apply([](benchmark::internal::Benchmark* b) { Shapes(b, true); });
BENCHMARK(BM_SampleAndRedraw)->Apply([](benchmark::internal::Benchmark* b) { Shapes(b, false); });
BENCHMARK(BM_Sample)->Apply([](benchmark::internal::Benchmark* b) { Shapes(b, false); });

}  // namespace

BENCHMARK_MAIN();
