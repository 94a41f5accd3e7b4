// How fast the print formats are written, beside the limit: the same
// number of bytes written from memory to a file and synced, as the writers
// sync theirs. Each case reports cells, megabytes per second, its time over
// the limit's, and the peak memory of a fresh process running it once.
//
//   bench_solid                              every case
//   bench_solid --threads=1,4                each case on one and on four threads
//   bench_solid --benchmark_filter=solid     any Google Benchmark option
//
// Files go to $CUPOLITH_BENCH_DIR (default ./bench-files), which should lie
// on the disk a user would write to, not on a memory file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/thread_counts.h"
#include "formats/dome_writer.h"
#include "geometry/dome_shape.h"

using namespace cupolith;

namespace {

namespace fs = std::filesystem;

enum class Mesh { Solid, Lattice };

fs::path Folder() {
    const char* dir = std::getenv("CUPOLITH_BENCH_DIR");
    fs::path folder = dir && *dir ? fs::path(dir) : fs::path("bench-files");
    fs::create_directories(folder);
    return folder;
}

// 5 sides x `perSide` columns, `rows` rows: the solid's face grid, or the
// lattice's wire grid with no secondary lines.
CDomeShape Shape(Mesh mesh, std::uint32_t perSide, std::uint32_t rows) {
    CDomeShape shape;
    shape.m_Sides = 5;
    shape.m_MainMeridian = perSide;
    shape.m_SecondaryMeridian = 0;
    shape.m_MainParallel = rows;
    shape.m_SecondaryParallel = 0;
    shape.m_Meridian = perSide;
    shape.m_Parallel = rows;
    shape.m_Face = mesh == Mesh::Solid ? 1 : 0;
    shape.m_Wire = mesh == Mesh::Lattice ? 1 : 0;
    shape.SelectFunctions();
    return shape;
}

std::uint64_t Write(Mesh mesh, FaceFormat format, std::uint32_t perSide, std::uint32_t rows, unsigned threads) {
    CDomeShape shape = Shape(mesh, perSide, rows);
    WriteOptions options;
    options.folder = Folder();
    options.threads = threads;
    const PrintReport report = WriteDome(shape, "Bench", options, format);
    return fs::file_size(report.path);
}

// The same number of bytes from memory, in megabyte writes, synced.
void WriteLimit(std::uint64_t bytes) {
    static const std::vector<char> chunk(1 << 20, 'x');
    const fs::path path = Folder() / "Limit.stl";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
    for (std::uint64_t left = bytes; left > 0;) {
        const std::size_t n = left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
        if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) throw std::runtime_error("cannot write");
        left -= n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot sync");
}

// A fresh child writes the case once: its own high-water mark, in kB.
long PeakKilobytes(Mesh mesh, FaceFormat format, std::uint32_t perSide, std::uint32_t rows, unsigned threads) {
    const pid_t child = ::fork();
    if (child == 0) {
        Write(mesh, format, perSide, rows, threads);
        std::_Exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

double Seconds(const std::chrono::steady_clock::duration& d) { return std::chrono::duration<double>(d).count(); }

void BenchPrint(benchmark::State& state, Mesh mesh, FaceFormat format, std::uint32_t perSide, std::uint32_t rows,
                unsigned threads) {
    using Clock = std::chrono::steady_clock;
    std::uint64_t bytes = 0;
    double writer = 0, limit = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bytes = Write(mesh, format, perSide, rows, threads);
        const auto middle = Clock::now();
        WriteLimit(bytes);
        const auto end = Clock::now();
        writer += Seconds(middle - start);
        limit += Seconds(end - middle);
        state.SetIterationTime(Seconds(middle - start));
    }
    const double runs = static_cast<double>(state.iterations());
    const double cells = 5.0 * perSide * rows;
    state.counters["cells"] = cells;
    state.counters["cells/s"] = cells * runs / writer;
    state.counters["MB/s"] = static_cast<double>(bytes) * runs / writer / 1e6;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["x limit"] = writer / limit;
    state.counters["peak MB"] = static_cast<double>(PeakKilobytes(mesh, format, perSide, rows, threads)) / 1024;
}

// The writers' thread counts, from --threads (0: their choice); every case
// runs once per count.
std::vector<unsigned> g_threadCounts = {0};

void Register(const char* name, Mesh mesh, FaceFormat format, std::uint32_t perSide, std::uint32_t rows) {
    for (unsigned threads : g_threadCounts) {
        const std::string full = g_threadCounts.size() > 1 ? std::string(name) + "/t" + std::to_string(threads) : name;
        benchmark::RegisterBenchmark(full.c_str(), BenchPrint, mesh, format, perSide, rows, threads)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

// Takes --threads out before Google Benchmark sees the rest.
void TakeThreads(int& argc, char** argv) {
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (!arg.starts_with("--threads=")) {
            argv[kept++] = argv[k];
            continue;
        }
        g_threadCounts = ParseThreadCounts(arg.substr(10));
        if (g_threadCounts.empty()) {
            std::fprintf(stderr,
                         "bench_solid: --threads takes thread counts from 0 to %u separated by commas "
                         "(0: the writer's choice), for example --threads=1,4\n",
                         kMostThreads);
            std::exit(2);
        }
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
    TakeThreads(argc, argv);
    // 10^4, 10^5 and 10^6 cells: 5 sides x 20 x 100, x 100 x 200, x 200 x 1000.
    Register("solid/stl/1e4", Mesh::Solid, FaceFormat::Stl, 20, 100);
    Register("solid/stl/1e5", Mesh::Solid, FaceFormat::Stl, 100, 200);
    Register("solid/stl/1e6", Mesh::Solid, FaceFormat::Stl, 200, 1000);
    Register("solid/3mf/1e4", Mesh::Solid, FaceFormat::ThreeMf, 20, 100);
    Register("solid/3mf/1e5", Mesh::Solid, FaceFormat::ThreeMf, 100, 200);
    Register("solid/3mf/1e6", Mesh::Solid, FaceFormat::ThreeMf, 200, 1000);
    Register("lattice/stl/1e4", Mesh::Lattice, FaceFormat::Stl, 20, 100);
    Register("lattice/stl/1e5", Mesh::Lattice, FaceFormat::Stl, 100, 200);
    Register("lattice/stl/1e6", Mesh::Lattice, FaceFormat::Stl, 200, 1000);
    Register("lattice/3mf/1e6", Mesh::Lattice, FaceFormat::ThreeMf, 200, 1000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
