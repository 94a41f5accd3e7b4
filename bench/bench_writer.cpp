// How fast the include file and the other formats (the mesh2, the OBJ, the
// glTF) are written, beside two references measured in the same run: the
// plain baseline writer of the include file, and the limit, the same number
// of bytes written from memory to a file. Each case reports cells and
// megabytes per second and the peak memory of a fresh process running it;
// the cases run three times each, interleaved at random, and the table
// shows the median of each.
//
//   bench_writer                           all cases, then the table
//   bench_writer --threads=2               the real writer on two threads
//   bench_writer --threads=1,2             on one and on two, side by side
//   bench_writer --details                 every run, as Google Benchmark shows it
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
#include <string_view>
#include <thread>
#include <vector>

#include "bench/baseline_writer.h"
#include "bench/thread_counts.h"
#include "formats/dome_writer.h"
#include "geometry/dome_shape.h"
#include "geometry/grid_sampler.h"
#include "text/number_format.h"

using namespace cupolith;

namespace {

namespace fs = std::filesystem;

// The include file's three modes, then the other formats' faces.
enum class Mesh { Flat, Smooth, Wire, Mesh2Flat, Mesh2Smooth, ObjFlat, ObjSmooth, GltfFlat, GltfSmooth };
// Fixes the order of registration and of the table rows. A new mode needs an entry here as well as
// in MeshName and, unless it is a flat include-file mode, in FormatOf or IsSmooth.
constexpr Mesh kMeshes[] = {Mesh::Flat,    Mesh::Smooth,    Mesh::Wire,     Mesh::Mesh2Flat, Mesh::Mesh2Smooth,
                            Mesh::ObjFlat, Mesh::ObjSmooth, Mesh::GltfFlat, Mesh::GltfSmooth};
enum class Writer { Real, Baseline, Limit };

// The real writer's thread counts, from --threads (0: its own choice); the
// real writer's cases run once per count.
std::vector<unsigned> g_threadCounts = {0};
// The count of the case running now.
unsigned g_threads = 0;

// These names become part of the case names, which are the keys of g_results and what a filter
// matches, so they must stay distinct. The table gives them seven characters, the length of
// "mesh2-s".
const char* MeshName(Mesh mesh) {
    switch (mesh) {
        case Mesh::Flat: return "flat";
        case Mesh::Smooth: return "smooth";
        case Mesh::Wire: return "wire";
        case Mesh::Mesh2Flat: return "mesh2";
        case Mesh::Mesh2Smooth: return "mesh2-s";
        case Mesh::ObjFlat: return "obj";
        case Mesh::ObjSmooth: return "obj-s";
        case Mesh::GltfFlat: return "gltf";
        case Mesh::GltfSmooth: return "gltf-s";
    }
    return "?";
}

// Flat, Smooth and Wire fall to the default. RegisterAll relies on this to decide which modes the
// baseline writer can take part in.
FaceFormat FormatOf(Mesh mesh) {
    switch (mesh) {
        case Mesh::Mesh2Flat:
        case Mesh::Mesh2Smooth: return FaceFormat::Mesh2;
        case Mesh::ObjFlat:
        case Mesh::ObjSmooth: return FaceFormat::Obj;
        case Mesh::GltfFlat:
        case Mesh::GltfSmooth: return FaceFormat::Gltf;
        default: return FaceFormat::Union;
    }
}

bool IsSmooth(Mesh mesh) {
    return mesh == Mesh::Smooth || mesh == Mesh::Mesh2Smooth || mesh == Mesh::ObjSmooth || mesh == Mesh::GltfSmooth;
}

const char* WriterName(Writer writer) {
    switch (writer) {
        case Writer::Real: return "real";
        case Writer::Baseline: return "baseline";
        case Writer::Limit: return "limit";
    }
    return "?";
}

// Grid sizes in cells, each as columns x rows with five sides.
struct GridSize {
    // Equals 5 x meridian x parallel, for example 5 x 20 x 100 = 10'000. It also identifies the
    // size in case names, in the cache of file sizes and on the child's command line, so no two
    // sizes may share it.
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
    // Each branch switches one of face and wire off and leaves the other as the shape's
    // constructor set it.
    CDomeShape shape;
    shape.m_Sides = 5;
    if (mesh == Mesh::Wire) {
        shape.m_Face = 0;
        // Halving and then adding one secondary line per main line restores the total: 200 becomes
        // 100 main x 2 = 200 columns per side. This needs even sizes, since an odd one would lose
        // a line; all entries of kSizes are even.
        shape.m_MainMeridian = size.meridian / 2;
        shape.m_SecondaryMeridian = 1;
        shape.m_MainParallel = size.parallel / 2;
        shape.m_SecondaryParallel = 1;
    } else {
        shape.m_Wire = 0;
        shape.m_Smooth = IsSmooth(mesh) ? 1 : 0;
        shape.m_MainMeridian = size.meridian;
        shape.m_SecondaryMeridian = 0;
        shape.m_MainParallel = size.parallel;
        shape.m_SecondaryParallel = 0;
    }
    // Recomputed from the factors, so the face grid and the wire grid have the same number of
    // cells.
    shape.m_Meridian = shape.m_MainMeridian * (shape.m_SecondaryMeridian + 1);
    shape.m_Parallel = shape.m_MainParallel * (shape.m_SecondaryParallel + 1);
    return shape;
}

fs::path Folder() {
    const char* dir = std::getenv("CUPOLITH_BENCH_DIR");
    // An empty variable counts as unset. The peak-memory child inherits both the environment and
    // the working directory, so it arrives at the same folder.
    fs::path folder = dir && *dir ? fs::path(dir) : fs::current_path() / "bench-files";
    fs::create_directories(folder);
    return folder;
}

// Reads errno when called, so call it straight after the failing operation.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// One run of a writer; returns the bytes written.
std::uint64_t RunReal(Mesh mesh, const GridSize& size, const fs::path& folder) {
    CDomeShape shape = MakeShape(mesh, size);
    WriteOptions options;
    options.folder = folder;
    // Taken from the global that BenchWriter or ChildMain sets before the run.
    options.threads = g_threads;
    const WriteReport report = WriteDome(shape, "Bench", options, FormatOf(mesh));
    // The size has to be read before the file is removed. Removing it makes each run create its
    // file anew instead of overwriting an old one.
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
    // fflush must come first: it hands stdio's buffer to the kernel, and fsync can only push to
    // disk what the kernel already has.
    if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) Fail("cannot write " + path.string());
    if (std::fclose(file) != 0) Fail("cannot close " + path.string());
    const std::uint64_t bytes = fs::file_size(path);
    fs::remove(path);
    return bytes;
}

// The file's part alone: the same number of bytes, already formatted, in
// the same chunks the writer's file uses, synced as the writer syncs.
std::uint64_t RunLimit(std::uint64_t bytes, const fs::path& folder) {
    // Built once and kept, so later runs do not pay for formatting it. It is filled with repeated
    // triangle lines cut at one megabyte, so a line may break at the end; only the number of bytes
    // matters here.
    static const std::vector<char> chunk = [] {
        const std::string line =
            "triangle { <0.039182, 0.002465, 0.999229>, <0.039260, 0.000000, 0.999229>, <0.000000, 0.000000, "
            "1.000000> }\n";
        std::vector<char> data(1 << 20);
        for (std::size_t k = 0; k < data.size(); ++k) data[k] = line[k % line.size()];
        return data;
    }();
    const fs::path path = folder / "Limit.INC";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create " + path.string());
    std::uint64_t left = bytes;
    while (left > 0) {
        // The last chunk is whatever remains: 2'500'000 bytes go out as two chunks of 1'048'576
        // and one of 402'848. With zero bytes the loop is skipped and an empty file is synced.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        const ssize_t written = ::write(fd, chunk.data(), n);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write " + path.string());
        }
        // A short write is continued by the next pass. That pass starts again at the beginning of
        // the chunk, which is fine because the content is not checked.
        left -= static_cast<std::uint64_t>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) Fail("cannot write " + path.string());
    fs::remove(path);
    return bytes;
}

// The size of the real writer's file for a case, found once.
std::uint64_t FileBytes(Mesh mesh, const GridSize& size) {
    // Keyed by mode and cell count; the thread count is not part of the key. The first request
    // runs the real writer, so it must not fall inside a timed loop.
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
        case Writer::Limit: return RunLimit(FileBytes(mesh, size), folder);
    }
    return 0;
}

// Peak memory: the case run once in a fresh process of this program, which
// reports the high-water mark of its resident memory when done (VmHWM, in
// kilobytes). The kernel's own maximum for a child (wait4's ru_maxrss)
// would not do: it keeps the resident size of the parent copied by fork,
// and a benchmark that has run large cases is larger than any case.
constexpr const char* kChildFlag = "--peak-memory-child";

// Returns -1 when the status file cannot be opened or has no VmHWM line. The mark covers the
// process's whole life so far, so it has to be read after the work is done.
long OwnPeakKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kilobytes;
}

// Measures by running this same executable again with kChildFlag and reading one number from its
// standard output. Exec gives the child a new memory image, so its mark starts without the
// parent's pages. The call blocks until the child has finished and throws if the run failed.
long PeakKilobytes(Mesh mesh, Writer writer, const GridSize& size, std::uint64_t limitBytes) {
    // Modes and writers travel as their enum numbers, which agree because parent and child are the
    // same program.
    const std::string meshArg = std::to_string(static_cast<int>(mesh));
    const std::string writerArg = std::to_string(static_cast<int>(writer));
    const std::string cellsArg = std::to_string(size.cells);
    const std::string bytesArg = std::to_string(limitBytes);
    const std::string threadsArg = std::to_string(g_threads);
    int pipe[2];
    // O_CLOEXEC closes both original ends in the child at exec. The copy that dup2 makes on
    // standard output does not carry the flag, so it stays open for the report.
    if (::pipe2(pipe, O_CLOEXEC) != 0) Fail("pipe");
    const pid_t pid = ::fork();
    if (pid < 0) Fail("fork");
    // The child replaces itself at once. If exec fails it leaves with 127 through _exit, which
    // skips the parent's exit handlers and unflushed stdio buffers; the parent then sees a failed
    // run.
    if (pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::execl("/proc/self/exe", "bench_writer", kChildFlag, meshArg.c_str(), writerArg.c_str(), cellsArg.c_str(),
                bytesArg.c_str(), threadsArg.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[64];
    // Reads until the end of the pipe, which comes when no write end is open any more. That is why
    // the parent closes its own write end first; otherwise this loop would wait forever.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    // A child ended by a signal, for instance after an uncaught exception, fails the WIFEXITED
    // test. A clean exit without output is refused too.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        throw std::runtime_error("the peak-memory run failed");
    return std::strtol(report.c_str(), nullptr, 10);
}

int ChildMain(int argc, char** argv) {
    // Program name, flag, mode, writer, cells, limit bytes and threads, in the order PeakKilobytes
    // passes them.
    if (argc != 7) return 2;
    const auto mesh = static_cast<Mesh>(std::atoi(argv[2]));
    const auto writer = static_cast<Writer>(std::atoi(argv[3]));
    const std::uint64_t cells = std::strtoull(argv[4], nullptr, 10);
    const std::uint64_t limitBytes = std::strtoull(argv[5], nullptr, 10);
    g_threads = static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10));
    // The limit gets its byte count from the parent. Finding it here would run the real writer in
    // this process and raise the very peak being measured.
    if (writer == Writer::Limit) {
        RunLimit(limitBytes, Folder());
    } else {
        const GridSize* found = nullptr;
        for (const GridSize& size : kSizes)
            if (size.cells == cells) found = &size;
        if (!found) return 2;
        RunOnce(mesh, writer, *found, Folder());
    }
    // Evaluated after the run, so the mark includes it. Returning through main flushes the line
    // into the pipe.
    std::printf("%ld\n", OwnPeakKilobytes());
    return 0;
}

// What the summary table needs of each case, filled as the cases run.
struct CaseResult {
    std::uint64_t cells = 0;
    std::uint64_t bytes = 0;
    long peakKilobytes = 0;
    std::vector<double> seconds;  // per file, one per repetition
    // Sorts a copy, so the repetitions keep their order. With three runs it takes the middle one;
    // with two, say 4 and 6, it averages them to 5. With none it returns 0.
    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        if (sorted.empty()) return 0;
        const std::size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};
// Filled from two sides under the same CaseName key: BenchWriter stores sizes and memory,
// SummaryReporter adds the times. A map keeps references to its entries valid while others are
// inserted.
std::map<std::string, CaseResult> g_results;

std::string CaseName(Mesh mesh, Writer writer, const GridSize& size, unsigned threads = 0) {
    std::string name = std::string(MeshName(mesh)) + "/" + WriterName(writer);
    // The suffix appears only for the real writer and only with several counts, for example
    // "flat/real-t2/10000". Baseline and limit names ignore threads, so Find can look them up
    // without one.
    if (writer == Writer::Real && g_threadCounts.size() > 1) name += "-t" + std::to_string(threads);
    return name + "/" + std::to_string(size.cells);
}

void BenchWriter(benchmark::State& state, Mesh mesh, Writer writer, GridSize size, unsigned threads) {
    const fs::path folder = Folder();
    // Set on every call, because interleaved cases with different counts share this global.
    g_threads = threads;
    CaseResult& result = g_results[CaseName(mesh, writer, size, threads)];
    // Zero means not measured yet, so the extra process is started once per case and not again for
    // each repetition or trial run.
    if (result.peakKilobytes == 0) {
        // Besides giving the child its byte count, this fills the cache before the timed loop.
        // Otherwise the first limit run would include a full run of the real writer.
        const std::uint64_t limitBytes = writer == Writer::Limit ? FileBytes(mesh, size) : 0;
        result.peakKilobytes = PeakKilobytes(mesh, writer, size, limitBytes);
    }
    std::uint64_t bytes = 0;
    // Every iteration writes a complete file and deletes it, so the time per iteration is the time
    // per file.
    for (auto _ : state) bytes = RunOnce(mesh, writer, size, folder);
    result.cells = size.cells;
    result.bytes = bytes;
    const auto iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    // A rate counter is divided by the measured time, hence the cells of all iterations together.
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(size.cells) * iterations, benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = static_cast<double>(result.peakKilobytes) / 1024.0;
}

// --- the number formatter alone ---

const std::vector<double>& Coordinates() {
    // The fixed seed and the shared static vector give all three formatters the same inputs.
    static const std::vector<double> values = [] {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> coordinate(-1.5, 1.5);
        std::vector<double> v(1 << 16);
        for (double& x : v) x = coordinate(random);
        return v;
    }();
    return values;
}

// format writes one number at the given position and returns the end of what it wrote; the
// difference is the number of characters.
template <typename Format>
void BenchFormat(benchmark::State& state, Format format) {
    const std::vector<double>& values = Coordinates();
    char buffer[kFixed6MaxChars + 8];
    std::size_t k = 0;
    std::uint64_t chars = 0;
    for (auto _ : state) {
        chars += static_cast<std::uint64_t>(format(buffer, values[k]) - buffer);
        benchmark::DoNotOptimize(buffer);
        // The mask wraps the index without a division and works only for a power of two. Here
        // there are 65536 values, so index 65535 is followed by 0.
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
    // The steps repeat 500 and 200 from the fields above, so a change to columns or rows has to be
    // made here too.
    PointGrid() : du((PI_LITERAL + PI_LITERAL) / 500), dv(1.0 / 200) { shape.m_Twist = 30.0; }
};

// Uses every coordinate, so the compiler cannot drop the evaluation of points nobody reads.
double Checksum(const Point3* points, int count) {
    double sum = 0;
    for (int k = 0; k < count; ++k) sum += points[k].x + points[k].y + points[k].z;
    return sum;
}

// The reference for BenchPointsSampled: the same grid and the same point sets, but each point
// computed anew for every cell that touches it.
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
                    // Follows the same path as the baseline writer's stencil, in the same order,
                    // so it measures the same 12 calls per cell. Keep the two in step.
                    double U = u, V = v;
                    grid.shape.GetPoint(U, V, s[0]);
                    U = U + grid.du;
                    grid.shape.GetPoint(U, V, s[1]);
                    V = V + grid.dv;
                    grid.shape.GetPoint(U, V, s[2]);
                    U = U - grid.du;
                    grid.shape.GetPoint(U, V, s[3]);
                    V = V - grid.dv;
                    V = V - grid.dv;
                    grid.shape.GetPoint(U, V, s[4]);
                    U = U + grid.du;
                    grid.shape.GetPoint(U, V, s[5]);
                    U = U + grid.du;
                    V = V + grid.dv;
                    grid.shape.GetPoint(U, V, s[6]);
                    V = V + grid.dv;
                    grid.shape.GetPoint(U, V, s[7]);
                    V = V + grid.dv;
                    U = U - grid.du;
                    grid.shape.GetPoint(U, V, s[8]);
                    U = U - grid.du;
                    grid.shape.GetPoint(U, V, s[9]);
                    V = V - grid.dv;
                    U = U - grid.du;
                    grid.shape.GetPoint(U, V, s[10]);
                    V = V - grid.dv;
                    grid.shape.GetPoint(U, V, s[11]);
                    sum += Checksum(s, 12);
                } else {
                    grid.shape.ComputeCorners(u, v, grid.du, grid.dv);
                    sum += Checksum(grid.shape.m_Corner, 4);
                }
            }
        }
    }
    // Makes the sum count as used; without it the loops above could be optimised away.
    benchmark::DoNotOptimize(sum);
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(grid.columns) * grid.rows * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BenchPointsSampled(benchmark::State& state, bool stencil) {
    PointGrid grid;
    double sum = 0;
    for (auto _ : state) {
        // Built inside the timed loop, so whatever the sampler prepares up front counts towards
        // its time.
        GridSampler sampler(grid.shape, grid.rows, grid.du, grid.dv, stencil ? SampleSet::Stencil : SampleSet::Corners);
        Point3 points[12];
        for (std::uint32_t i = 0; i < grid.columns; ++i) {
            // The column is chosen first, and the row calls below then refer to it.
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
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(grid.columns) * grid.rows * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Reads g_threadCounts, so it must run after the command line has been searched for --threads.
void RegisterAll() {
    benchmark::RegisterBenchmark("points/corners/GetPoint", [](benchmark::State& s) {
        BenchPointsFresh(s, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("points/corners/GridSampler", [](benchmark::State& s) {
        BenchPointsSampled(s, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("points/stencil/GetPoint", [](benchmark::State& s) {
        BenchPointsFresh(s, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("points/stencil/GridSampler", [](benchmark::State& s) {
        BenchPointsSampled(s, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("format/WriteFixed6", [](benchmark::State& s) {
        BenchFormat(s, [](char* out, double x) { return WriteFixed6(out, x); });
    });
    benchmark::RegisterBenchmark("format/to_chars", [](benchmark::State& s) {
        BenchFormat(s, [](char* out, double x) {
            return std::to_chars(out, out + kFixed6MaxChars, x, std::chars_format::fixed, 6).ptr;
        });
    });
    benchmark::RegisterBenchmark("format/snprintf", [](benchmark::State& s) {
        // The coordinates lie between -1.5 and 1.5, so the text has at most 9 characters, as in
        // "-1.234568", and the returned length is what was really written.
        BenchFormat(s, [](char* out, double x) { return out + std::snprintf(out, kFixed6MaxChars, "%lf", x); });
    });
    for (Mesh mesh : kMeshes) {
        for (const GridSize& size : kSizes) {
            for (Writer writer : {Writer::Real, Writer::Baseline, Writer::Limit}) {
                // The baseline writes the include file alone.
                if (writer == Writer::Baseline && FormatOf(mesh) != FaceFormat::Union) continue;
                // The baseline and the limit are registered once, whatever the list of counts,
                // since their names carry no count and would collide. The first count still
                // matters to the limit: it is the one used if FileBytes has to run the real
                // writer.
                const std::vector<unsigned> counts =
                    writer == Writer::Real ? g_threadCounts : std::vector<unsigned>{g_threadCounts[0]};
                for (unsigned threads : counts) {
                    // The lambda copies its variables, because it runs long after these loops have
                    // ended. Real time is used since CPU time would leave out waiting for the disk
                    // and the work of other threads.
                    benchmark::RegisterBenchmark(
                        CaseName(mesh, writer, size, threads).c_str(),
                        [=](benchmark::State& s) { BenchWriter(s, mesh, writer, size, threads); })
                        ->UseRealTime()
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
}

// Keeps each case's time per file for the table; shows every run only
// with --details, and otherwise one short line per case on stderr.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(bool details) : m_details(details) {}

    bool ReportContext(const Context& context) override {
        // Returning true lets the benchmarks go on; false would stop them. The console's header is
        // left out together with its rows.
        return m_details ? ConsoleReporter::ReportContext(context) : true;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips the mean, median and deviation rows the library adds for repetitions, which
            // would otherwise enter the table as extra runs.
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            // The accumulated time covers all iterations of the run, so this is seconds per file.
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // function_name is the name as registered, without suffixes such as "/real_time", so
            // it matches the CaseName key. The points and format cases have no entry and are
            // passed over.
            auto it = g_results.find(run.run_name.function_name);
            if (it != g_results.end()) it->second.seconds.push_back(seconds);
            if (!m_details) std::fprintf(stderr, "%-26s %10.3f ms\n", run.benchmark_name().c_str(), seconds * 1e3);
        }
        if (m_details) ConsoleReporter::ReportRuns(runs);
    }

private:
    bool m_details;
};

// Returns null for a case that was filtered out or has no recorded time, so callers never divide
// by the zero median of an empty list.
const CaseResult* Find(Mesh mesh, Writer writer, const GridSize& size, unsigned threads = 0) {
    auto it = g_results.find(CaseName(mesh, writer, size, threads));
    return it == g_results.end() || it->second.seconds.empty() ? nullptr : &it->second;
}

std::string ThreadsName(unsigned threads) {
    return threads == 0 ? std::string("the writer's choice, every core") : std::to_string(threads);
}

void PrintTable(unsigned threads) {
    std::printf("\n%-7s %9s %12s %8s %8s %11s %8s\n", "mode", "cells", "cells/s", "MB/s", "peak MB", "x baseline",
                "x limit");
    for (Mesh mesh : kMeshes) {
        for (const GridSize& size : kSizes) {
            const CaseResult* real = Find(mesh, Writer::Real, size, threads);
            // The real writer drives the table: a size without its result gets no row, even if a
            // reference ran.
            if (!real) continue;
            const CaseResult* base = Find(mesh, Writer::Baseline, size);
            const CaseResult* limit = Find(mesh, Writer::Limit, size);
            const double seconds = real->Median();
            // The two ratios point opposite ways. If the real writer takes 2 ms, the baseline 20
            // ms and the limit 1 ms, the row shows 10.0x and 2.00x. A reference that did not run
            // prints as nan.
            std::printf("%-7s %9llu %12.3g %8.0f %8.1f %10.1fx %7.2fx\n", MeshName(mesh),
                        static_cast<unsigned long long>(size.cells), static_cast<double>(size.cells) / seconds,
                        static_cast<double>(real->bytes) / 1e6 / seconds,
                        static_cast<double>(real->peakKilobytes) / 1024.0, base ? base->Median() / seconds : NAN,
                        limit ? seconds / limit->Median() : NAN);
        }
    }
    std::printf("peak memory at %llu cells over %llu cells:", static_cast<unsigned long long>(kSizes[3].cells),
                static_cast<unsigned long long>(kSizes[0].cells));
    for (Mesh mesh : kMeshes) {
        // Takes entries 3 and 0 of kSizes as the largest and the smallest, so adding or reordering
        // sizes means revisiting these indices. A ratio near 1 means memory does not grow with the
        // grid.
        const CaseResult* large = Find(mesh, Writer::Real, kSizes[3], threads);
        const CaseResult* small = Find(mesh, Writer::Real, kSizes[0], threads);
        if (large && small)
            std::printf(" %s %.2f", MeshName(mesh),
                        static_cast<double>(large->peakKilobytes) / static_cast<double>(small->peakKilobytes));
    }
    std::printf("\nthreads: %s\n", ThreadsName(threads).c_str());
}

void PrintSummary() {
    for (unsigned threads : g_threadCounts) PrintTable(threads);
    std::printf(
        "\ncells/s, MB/s: the real writer; x baseline: how many times faster than the baseline writer;\n"
        "x limit: its time over the time to write the same bytes from memory; medians of %zu runs.\n"
        "%u cores to run on, of %u.\n",
        g_results.empty() ? std::size_t{0} : g_results.begin()->second.seconds.size(), UsableCores(),
        std::thread::hardware_concurrency());
}

// Our own options, taken out before Google Benchmark sees the rest.
struct OwnOptions {
    bool details = false;
    bool repetitionsGiven = false;
    bool interleavingGiven = false;
};

// Compacts argv in place: kept never runs ahead of k, so no argument is overwritten before it is
// read. argv[0] stays where it is, and argc shrinks to what remains.
OwnOptions TakeOwnOptions(int& argc, char** argv) {
    OwnOptions own;
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (arg == "--details") {
            own.details = true;
        } else if (arg.starts_with("--threads=")) {
            // 10 is the length of "--threads=". If the option is repeated, the last one wins.
            g_threadCounts = ParseThreadCounts(arg.substr(10));
            if (g_threadCounts.empty()) {
                std::fprintf(stderr,
                             "bench_writer: --threads takes thread counts from 0 to %u separated by commas "
                             "(0: the writer's choice), for example --threads=1,2\n",
                             kMostThreads);
                std::exit(2);
            }
        } else {
            // These two are noted but still passed on, so that main does not add its own defaults
            // on top of the user's.
            own.repetitionsGiven |= arg.starts_with("--benchmark_repetitions");
            own.interleavingGiven |= arg.starts_with("--benchmark_enable_random_interleaving");
            argv[kept++] = argv[k];
        }
    }
    argc = kept;
    return own;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before option handling and library setup, so the child does nothing but its one case.
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) return ChildMain(argc, argv);
    const OwnOptions own = TakeOwnOptions(argc, argv);
    // Three runs of each case, interleaved, unless told otherwise: a machine
    // that is busy now and then disturbs a run, not a whole case.
    std::vector<char*> args(argv, argv + argc);
    // Named variables, because args stores pointers into their characters and the library reads
    // them later.
    std::string repetitions = "--benchmark_repetitions=3";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    if (!own.repetitionsGiven) args.push_back(repetitions.data());
    if (!own.interleavingGiven) args.push_back(interleaving.data());
    // Counted before the closing null is added, as argc does not include it. No more elements may
    // be added afterwards, or the pointer given to Initialize could become stale.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    RegisterAll();
    benchmark::Initialize(&count, args.data());
    // Initialize removes the options it knows, so anything still there is a mistake and ends the
    // program before hours of measuring.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    SummaryReporter reporter(own.details);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Runs last, as the reporter fills in the times while the benchmarks run.
    PrintSummary();
    return 0;
}
