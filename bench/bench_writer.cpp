// How fast the include file is written, beside two references measured in
// the same run: the plain baseline writer, and the disk itself (the same
// number of bytes written from memory). Each case reports cells and
// megabytes per second and the peak memory of a fresh process running it.
//
//   bench_writer                      all cases, then a summary table
//   bench_writer --benchmark_filter=flat   any Google Benchmark option
//
// Files go to $CUPOLITH_BENCH_DIR (default ./bench-files), which should lie
// on the disk a user would write to, not on a memory file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/baseline_writer.h"
#include "geometry/dome_shape.h"
#include "geometry/grid_sampler.h"
#include "output/include_writer.h"
#include "output/number_format.h"

namespace {

namespace fs = std::filesystem;

enum class Mesh { Flat, Smooth, Wire };
enum class Writer { Real, Baseline, Disk };

const char* MeshName(Mesh mesh) {
    switch (mesh) {
        case Mesh::Flat: return "flat";
        case Mesh::Smooth: return "smooth";
        case Mesh::Wire: return "wire";
    }
    return "?";
}

const char* WriterName(Writer writer) {
    switch (writer) {
        case Writer::Real: return "real";
        case Writer::Baseline: return "baseline";
        case Writer::Disk: return "disk";
    }
    return "?";
}

// Grid sizes in cells, each as columns x rows with five sides.
struct GridSize {
    std::uint64_t cells;
    std::uint32_t meridian;  // columns per side
    std::uint32_t parallel;  // rows
};
const GridSize kSizes[] = {
    {100, 2, 10},
    {10'000, 20, 100},
    {100'000, 100, 200},
    {1'000'000, 200, 1000},
};

// The default dome, face or wire alone, at the given size. The wire frame
// gets its totals from main x (secondary + 1) factors.
CDomeShape MakeShape(Mesh mesh, const GridSize& size) {
    CDomeShape shape;
    shape.m_Sides = 5;
    if (mesh == Mesh::Wire) {
        shape.m_Face = 0;
        shape.m_MainMeridian = size.meridian / 2;
        shape.m_SecondaryMeridian = 1;
        shape.m_MainParallel = size.parallel / 2;
        shape.m_SecondaryParallel = 1;
    } else {
        shape.m_Wire = 0;
        shape.m_Smooth = mesh == Mesh::Smooth ? 1 : 0;
        shape.m_MainMeridian = size.meridian;
        shape.m_SecondaryMeridian = 0;
        shape.m_MainParallel = size.parallel;
        shape.m_SecondaryParallel = 0;
    }
    shape.m_Meridian = shape.m_MainMeridian * (shape.m_SecondaryMeridian + 1);
    shape.m_Parallel = shape.m_MainParallel * (shape.m_SecondaryParallel + 1);
    return shape;
}

fs::path Folder() {
    const char* dir = std::getenv("CUPOLITH_BENCH_DIR");
    fs::path folder = dir && *dir ? fs::path(dir) : fs::current_path() / "bench-files";
    fs::create_directories(folder);
    return folder;
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// One run of a writer; returns the bytes written.
std::uint64_t RunReal(Mesh mesh, const GridSize& size, const fs::path& folder) {
    CDomeShape shape = MakeShape(mesh, size);
    IncludeOptions options;
    options.folder = folder;
    const IncludeReport report = WriteIncludeFile(shape, "Bench", options);
    const std::uint64_t bytes = fs::file_size(report.path);
    fs::remove(report.path);
    return bytes;
}

std::uint64_t RunBaseline(Mesh mesh, const GridSize& size, const fs::path& folder) {
    CDomeShape shape = MakeShape(mesh, size);
    const fs::path path = folder / "Baseline.INC";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) Fail("cannot create " + path.string());
    WriteBaselineInclude(shape, "Bench", file);
    if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) Fail("cannot write " + path.string());
    if (std::fclose(file) != 0) Fail("cannot close " + path.string());
    const std::uint64_t bytes = fs::file_size(path);
    fs::remove(path);
    return bytes;
}

// The disk's part alone: the same number of bytes, already formatted, in
// the same chunks the writer's file uses, synced as the writer syncs.
std::uint64_t RunDisk(std::uint64_t bytes, const fs::path& folder) {
    static const std::vector<char> chunk = [] {
        const std::string line =
            "triangle { <0.039182, 0.002465, 0.999229>, <0.039260, 0.000000, 0.999229>, <0.000000, 0.000000, "
            "1.000000> }\n";
        std::vector<char> data(1 << 20);
        for (std::size_t k = 0; k < data.size(); ++k) data[k] = line[k % line.size()];
        return data;
    }();
    const fs::path path = folder / "Disk.INC";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create " + path.string());
    std::uint64_t left = bytes;
    while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        const ssize_t written = ::write(fd, chunk.data(), n);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write " + path.string());
        }
        left -= static_cast<std::uint64_t>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) Fail("cannot write " + path.string());
    fs::remove(path);
    return bytes;
}

// The size of the real writer's file for a case, found once.
std::uint64_t FileBytes(Mesh mesh, const GridSize& size) {
    static std::map<std::pair<int, std::uint64_t>, std::uint64_t> known;
    const auto key = std::make_pair(static_cast<int>(mesh), size.cells);
    auto it = known.find(key);
    if (it == known.end()) it = known.emplace(key, RunReal(mesh, size, Folder())).first;
    return it->second;
}

std::uint64_t RunOnce(Mesh mesh, Writer writer, const GridSize& size, const fs::path& folder) {
    switch (writer) {
        case Writer::Real: return RunReal(mesh, size, folder);
        case Writer::Baseline: return RunBaseline(mesh, size, folder);
        case Writer::Disk: return RunDisk(FileBytes(mesh, size), folder);
    }
    return 0;
}

// Peak memory: the case run once in a fresh process of this program, whose
// maximum resident size the kernel reports when it ends (in kilobytes).
constexpr const char* kChildFlag = "--peak-memory-child";

long PeakKilobytes(Mesh mesh, Writer writer, const GridSize& size, std::uint64_t diskBytes) {
    const std::string meshArg = std::to_string(static_cast<int>(mesh));
    const std::string writerArg = std::to_string(static_cast<int>(writer));
    const std::string cellsArg = std::to_string(size.cells);
    const std::string bytesArg = std::to_string(diskBytes);
    const pid_t pid = ::fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) {
        ::execl("/proc/self/exe", "bench_writer", kChildFlag, meshArg.c_str(), writerArg.c_str(), cellsArg.c_str(),
                bytesArg.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the peak-memory run failed");
    return usage.ru_maxrss;
}

int ChildMain(int argc, char** argv) {
    if (argc != 6) return 2;
    const auto mesh = static_cast<Mesh>(std::atoi(argv[2]));
    const auto writer = static_cast<Writer>(std::atoi(argv[3]));
    const std::uint64_t cells = std::strtoull(argv[4], nullptr, 10);
    const std::uint64_t diskBytes = std::strtoull(argv[5], nullptr, 10);
    if (writer == Writer::Disk) {
        RunDisk(diskBytes, Folder());
        return 0;
    }
    for (const GridSize& size : kSizes) {
        if (size.cells == cells) {
            RunOnce(mesh, writer, size, Folder());
            return 0;
        }
    }
    return 2;
}

// What the summary table needs of each case, filled as the cases run.
struct CaseResult {
    std::uint64_t cells = 0;
    std::uint64_t bytes = 0;
    long peakKilobytes = 0;
    double seconds = 0;  // per file, from the benchmark's report
};
std::map<std::string, CaseResult> g_results;

std::string CaseName(Mesh mesh, Writer writer, const GridSize& size) {
    return std::string(MeshName(mesh)) + "/" + WriterName(writer) + "/" + std::to_string(size.cells);
}

void BenchWriter(benchmark::State& state, Mesh mesh, Writer writer, GridSize size) {
    const fs::path folder = Folder();
    CaseResult& result = g_results[CaseName(mesh, writer, size)];
    if (result.peakKilobytes == 0) {
        const std::uint64_t diskBytes = writer == Writer::Disk ? FileBytes(mesh, size) : 0;
        result.peakKilobytes = PeakKilobytes(mesh, writer, size, diskBytes);
    }
    std::uint64_t bytes = 0;
    for (auto _ : state) bytes = RunOnce(mesh, writer, size, folder);
    result.cells = size.cells;
    result.bytes = bytes;
    const auto iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(size.cells) * iterations,
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = static_cast<double>(result.peakKilobytes) / 1024.0;
}

// --- the number formatter alone ---

const std::vector<double>& Coordinates() {
    static const std::vector<double> values = [] {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> coordinate(-1.5, 1.5);
        std::vector<double> v(1 << 16);
        for (double& x : v) x = coordinate(random);
        return v;
    }();
    return values;
}

template <typename Format>
void BenchFormat(benchmark::State& state, Format format) {
    const std::vector<double>& values = Coordinates();
    char buffer[kFixed6MaxChars + 8];
    std::size_t k = 0;
    std::uint64_t chars = 0;
    for (auto _ : state) {
        chars += static_cast<std::uint64_t>(format(buffer, values[k]) - buffer);
        benchmark::DoNotOptimize(buffer);
        k = (k + 1) & (values.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(chars));
}

// --- the surface points alone, per cell, without formatting ---

// A 500 x 200 grid of the default dome, twisted so that every point pays
// for its turn as well.
struct PointGrid {
    CDomeShape shape;
    std::uint32_t columns = 500;
    std::uint32_t rows = 200;
    double du;
    double dv;
    PointGrid() : du((PI_LITERAL + PI_LITERAL) / 500), dv(1.0 / 200) { shape.m_Twist = 30.0; }
};

double Checksum(const Point3* points, int count) {
    double sum = 0;
    for (int k = 0; k < count; ++k) sum += points[k].x + points[k].y + points[k].z;
    return sum;
}

void BenchPointsFresh(benchmark::State& state, bool stencil) {
    PointGrid grid;
    double sum = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < grid.columns; ++i) {
            const double u = static_cast<double>(i) * grid.du;
            for (std::uint32_t j = 0; j < grid.rows; ++j) {
                const double v = static_cast<double>(j) * grid.dv;
                if (stencil) {
                    // The running steps of the smooth mesh.
                    Point3 s[12];
                    double U = u, V = v;
                    grid.shape.GetPoint(U, V, s[0]);
                    U = U + grid.du; grid.shape.GetPoint(U, V, s[1]);
                    V = V + grid.dv; grid.shape.GetPoint(U, V, s[2]);
                    U = U - grid.du; grid.shape.GetPoint(U, V, s[3]);
                    V = V - grid.dv; V = V - grid.dv; grid.shape.GetPoint(U, V, s[4]);
                    U = U + grid.du; grid.shape.GetPoint(U, V, s[5]);
                    U = U + grid.du; V = V + grid.dv; grid.shape.GetPoint(U, V, s[6]);
                    V = V + grid.dv; grid.shape.GetPoint(U, V, s[7]);
                    V = V + grid.dv; U = U - grid.du; grid.shape.GetPoint(U, V, s[8]);
                    U = U - grid.du; grid.shape.GetPoint(U, V, s[9]);
                    V = V - grid.dv; U = U - grid.du; grid.shape.GetPoint(U, V, s[10]);
                    V = V - grid.dv; grid.shape.GetPoint(U, V, s[11]);
                    sum += Checksum(s, 12);
                } else {
                    grid.shape.ComputeCorners(u, v, grid.du, grid.dv);
                    sum += Checksum(grid.shape.m_Corner, 4);
                }
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(grid.columns) * grid.rows * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BenchPointsSampled(benchmark::State& state, bool stencil) {
    PointGrid grid;
    double sum = 0;
    for (auto _ : state) {
        GridSampler sampler(grid.shape, grid.rows, grid.du, grid.dv,
                            stencil ? SampleSet::Stencil : SampleSet::Corners);
        Point3 points[12];
        for (std::uint32_t i = 0; i < grid.columns; ++i) {
            sampler.BeginColumn(i);
            for (std::uint32_t j = 0; j < grid.rows; ++j) {
                if (stencil) {
                    sampler.Stencil(j, points);
                    sum += Checksum(points, 12);
                } else {
                    sampler.Corners(j, points);
                    sum += Checksum(points, 4);
                }
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(grid.columns) * grid.rows * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void RegisterAll() {
    benchmark::RegisterBenchmark("points/corners/GetPoint", [](benchmark::State& s) { BenchPointsFresh(s, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("points/corners/GridSampler", [](benchmark::State& s) { BenchPointsSampled(s, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("points/stencil/GetPoint", [](benchmark::State& s) { BenchPointsFresh(s, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("points/stencil/GridSampler", [](benchmark::State& s) { BenchPointsSampled(s, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("format/WriteFixed6", [](benchmark::State& s) {
        BenchFormat(s, [](char* out, double x) { return WriteFixed6(out, x); });
    });
    benchmark::RegisterBenchmark("format/to_chars", [](benchmark::State& s) {
        BenchFormat(s, [](char* out, double x) {
            return std::to_chars(out, out + kFixed6MaxChars, x, std::chars_format::fixed, 6).ptr;
        });
    });
    benchmark::RegisterBenchmark("format/snprintf", [](benchmark::State& s) {
        BenchFormat(s, [](char* out, double x) { return out + std::snprintf(out, kFixed6MaxChars, "%lf", x); });
    });
    for (Mesh mesh : {Mesh::Flat, Mesh::Smooth, Mesh::Wire}) {
        for (const GridSize& size : kSizes) {
            for (Writer writer : {Writer::Real, Writer::Baseline, Writer::Disk}) {
                benchmark::RegisterBenchmark(CaseName(mesh, writer, size).c_str(),
                                             [=](benchmark::State& s) { BenchWriter(s, mesh, writer, size); })
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// Keeps each case's time per file for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = g_results.find(run.run_name.function_name);
            if (it != g_results.end() && run.iterations > 0)
                it->second.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintSummary() {
    std::printf("\n%-7s %9s | %11s %11s %7s | %8s %8s %7s | %8s %8s %8s\n", "mesh", "cells", "real c/s",
                "base c/s", "speedup", "real MB/s", "disk MB/s", "/disk", "peak real", "base", "disk");
    for (Mesh mesh : {Mesh::Flat, Mesh::Smooth, Mesh::Wire}) {
        for (const GridSize& size : kSizes) {
            const auto find = [&](Writer w) -> const CaseResult* {
                auto it = g_results.find(CaseName(mesh, w, size));
                return it == g_results.end() || it->second.seconds <= 0 ? nullptr : &it->second;
            };
            const CaseResult* real = find(Writer::Real);
            const CaseResult* base = find(Writer::Baseline);
            const CaseResult* disk = find(Writer::Disk);
            if (!real) continue;
            const double mb = static_cast<double>(real->bytes) / 1e6;
            std::printf("%-7s %9llu | %11.3g %11.3g %6.1fx | %8.0f %8.0f %6.2fx | %6.1fMB %6.1fMB %6.1fMB\n",
                        MeshName(mesh), static_cast<unsigned long long>(size.cells),
                        static_cast<double>(size.cells) / real->seconds,
                        base ? static_cast<double>(size.cells) / base->seconds : NAN,
                        base ? base->seconds / real->seconds : NAN, mb / real->seconds,
                        disk ? mb / disk->seconds : NAN, disk ? real->seconds / disk->seconds : NAN,
                        static_cast<double>(real->peakKilobytes) / 1024.0,
                        base ? static_cast<double>(base->peakKilobytes) / 1024.0 : NAN,
                        disk ? static_cast<double>(disk->peakKilobytes) / 1024.0 : NAN);
        }
    }
    std::printf("speedup: baseline time / real time; /disk: real time / time to write the same bytes\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) return ChildMain(argc, argv);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
