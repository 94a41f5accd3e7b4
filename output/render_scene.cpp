/*
 * Turns a dome into a PNG by running POV-Ray in a throwaway folder. RenderDomePicture writes the
 * include file and a scene that frames the dome there, runs the program with that folder as its
 * working directory, and copies the picture out only once the run has succeeded. The command, the
 * scene and the run are tied together by bare file names, so all of them must refer to the same
 * folder. When the program fails, its log is cut down to the few lines worth showing.
 */
#include "output/render_scene.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "output/atomic_file.h"
#include "output/dome_identifier.h"
#include "output/file_error.h"
#include "output/include_writer.h"
#include "output/number_format.h"
#include "output/preview_mesh.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the caller's environment.
extern char** environ;

namespace cupolith {

namespace {

// The largest default radius of the wire frame's rods and joints: the
// ground plane goes this far below the lowest node.
constexpr double kWireAllowance = 0.03;

// A value that is not finite becomes 0, since text such as "nan" or "inf" would not be a number to
// the scene parser. WriteFixed6 adds no terminator that is relied on: the string is built from the
// end it returns.
std::string Fixed(double value) {
    char text[kFixed6MaxChars];
    char* end = WriteFixed6(text, std::isfinite(value) ? value : 0.0);
    return std::string(text, end);
}

// A point of dome space (z up) in POV-Ray's space after the include file's
// "rotate <-90, 0, 0>": (x, y, z) becomes <x, z, -y>.
std::string PovVector(const Point3& dome) {
    // The dome point (1, 2, 3) gives x = 1, y = 3, z = -2: height moves to the second place, and
    // the old y is negated in the third.
    std::string text = "<";
    text += Fixed(dome.x);
    text += ", ";
    text += Fixed(dome.z);
    text += ", ";
    text += Fixed(-dome.y);
    text += ">";
    return text;
}

// The name goes unescaped into the scene, both inside a quoted file name and as the start of
// declared names, so only ASCII letters, digits and underscores pass, with no digit first: "_a1"
// passes, "1a" does not. The explicit ranges keep the answer independent of the locale.
bool IsIdentifier(std::string_view id) {
    if (id.empty() || (id[0] >= '0' && id[0] <= '9')) {
        return false;
    }
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A folder can have its execute bit set too, hence the test for a regular file. stat follows
// symbolic links, so a link to a program counts.
bool IsExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The whole text must be one number: from_chars stops at the first character it cannot use, so
// "640px" leaves ptr short of end and is refused. It takes no leading space or plus sign, and a
// number too large for int comes back as an error.
std::optional<int> ParseSide(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || ptr != end || value < kMinRenderSide || value > kMaxRenderSide) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // i runs one past the last character so that a final line without a line break is kept too. In
    // "a\r\nb" the "\r" ends "a", the "\n" finds an empty run and only moves start, and the end of
    // the text gives "b". The lines are views into `text`, which must outlive them.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            if (i > start) {
                lines.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return lines;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool IsErrorLine(std::string_view line) {
    return line.find("Error") != std::string_view::npos || line.find("error") != std::string_view::npos ||
           line.find("Fatal") != std::string_view::npos;
}

// Joins the half-open range [from, to), which must lie within `lines`. The separator depends on
// the text gathered so far, so equal bounds give an empty string.
std::string Join(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (!text.empty()) {
            text += '\n';
        }
        text += lines[i];
    }
    return text;
}

}  // namespace

// The centre is the middle of the bounding box, and the radius reaches from there to the farthest
// finite point, often less than half the box's diagonal. Squared distances are compared, so one
// square root at the end is enough. An empty mesh keeps ViewFraming's defaults.
ViewFraming FrameMesh(const PreviewMesh& mesh) {
    ViewFraming view;
    if (mesh.bounds.empty) {
        return view;
    }
    const PreviewBounds& b = mesh.bounds;
    view.center = {(b.min.x + b.max.x) * 0.5, (b.min.y + b.max.y) * 0.5, (b.min.z + b.max.z) * 0.5};
    view.lowest = b.min.z;
    double farthest = 0.0;
    auto reach = [&](const Point3& p) {
        const double dx = p.x - view.center.x;
        const double dy = p.y - view.center.y;
        const double dz = p.z - view.center.z;
        const double d = dx * dx + dy * dy + dz * dz;
        if (std::isfinite(d)) {
            farthest = std::max(farthest, d);
        }
    };
    for (const Point3& p : mesh.nodes) {
        reach(p);
    }
    for (const PreviewLine& line : mesh.lines) {
        reach(line.a);
        reach(line.b);
    }
    // The scene multiplies the camera's distance and the lights' offsets by the radius, so a mesh
    // shrunk to one point gets 1 rather than 0, which would put the camera at its own target.
    view.radius = farthest > 0.0 ? std::sqrt(farthest) : 1.0;
    return view;
}

ViewFraming FrameDome(const CDomeShape& shape) { return FrameMesh(BuildPreviewMesh(shape)); }

// Splits at the first x only. In "800x600x2" the second part is "600x2", which ParseSide refuses,
// so a third number is never silently dropped.
std::optional<RenderSize> ParseRenderSize(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const auto width = ParseSide(text.substr(0, x));
    const auto height = ParseSide(text.substr(x + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return RenderSize{*width, *height};
}

std::string RenderSceneText(const CDomeShape& shape, std::string_view identifier) {
    if (!IsIdentifier(identifier)) {
        throw std::invalid_argument("Not a scene identifier: \"" + std::string(identifier) + "\"");
    }
    const std::string id(identifier);
    const ViewFraming view = FrameDome(shape);
    // Dome z is height here and becomes POV-Ray's y, so this value goes straight into the plane's
    // "y" distance. With the wire on, the plane drops by the allowance so that rods around the
    // lowest nodes do not sink into it.
    const double ground = view.lowest - (shape.m_Wire != 0 ? kWireAllowance : 0.0);
    const Point3 groundPoint{0, 0, ground};

    std::ostringstream scene;
    // A sphere of radius R just fits a cone of half angle a at distance R / sin(a), which is where
    // Distance comes from, before the margin. POV-Ray's "angle" is the full horizontal one: in a
    // wide picture the height is the narrow side, so the half width is atan(tan(a) * Aspect), and
    // in a tall one it is a itself. The #ifdef lines let the scene parse when the include file
    // declares only one of the two objects.
    scene << "// Cupolith: a picture of " << id << ".INC\n"
          << "#version 3.7;\n"
          << "global_settings { assumed_gamma 1.0 }\n"
          << "#include \"" << id << ".INC\"\n"
          << "\n"
          << "#declare DomeCenter = " << PovVector(view.center) << ";\n"
          << "#declare DomeRadius = " << Fixed(view.radius) << ";\n"
          << "#declare Aspect = image_width / image_height;\n"
          << "// The narrower side of the picture spans the view angle.\n"
          << "#declare NarrowAngle = radians(" << Fixed(kViewHalfAngleDegrees) << ");\n"
          << "#declare HalfWidthAngle = (Aspect >= 1 ? atan(tan(NarrowAngle) * Aspect) : NarrowAngle);\n"
          << "#declare Elevation = radians(" << Fixed(kViewElevationDegrees) << ");\n"
          << "#declare Distance = DomeRadius * " << Fixed(kViewMargin) << " / sin(NarrowAngle);\n"
          << "camera {\n"
          << "  perspective\n"
          << "  location DomeCenter + Distance * <0, sin(Elevation), -cos(Elevation)>\n"
          << "  look_at DomeCenter\n"
          << "  right x * Aspect\n"
          << "  angle degrees(2 * HalfWidthAngle)\n"
          << "}\n"
          << "light_source { DomeCenter + DomeRadius * <-6, 10, -8> color rgb <1, 0.98, 0.94> }\n"
          << "light_source { DomeCenter + DomeRadius * <8, 4, -5> color rgb <0.35, 0.38, 0.45> shadowless }\n"
          << "background { color rgb <0.78, 0.86, 0.96> }\n"
          << "plane {\n"
          << "  y, " << Fixed(groundPoint.z) << "\n"
          << "  pigment { checker color rgb <0.86, 0.85, 0.80> color rgb <0.70, 0.69, 0.65> scale DomeRadius * 0.5 }\n"
          << "  finish { diffuse 0.8 ambient 0.15 }\n"
          << "}\n"
          << "#ifdef (" << id << "_Wire) object { " << id << "_Wire } #end\n"
          << "#ifdef (" << id << "_Face) object { " << id << "_Face } #end\n";
    return scene.str();
}

std::optional<std::filesystem::path> FindPovray(std::string_view userSetting, std::string_view searchPath) {
    const std::string wanted = userSetting.empty() ? std::string("povray") : std::string(userSetting);
    // A setting with a slash is a path, taken from the current folder if relative, and the search
    // path is not tried after it fails. A bare name is looked up only in the search path.
    if (wanted.find('/') != std::string::npos) {
        const std::filesystem::path path = std::filesystem::absolute(wanted);
        return IsExecutableFile(path) ? std::optional(path) : std::nullopt;
    }
    // An empty element would mean the current folder; a program is never
    // taken from wherever the user happens to be.
    std::size_t start = 0;
    // The <= lets an empty element after a trailing colon be visited and skipped like the others.
    // Since end is at least start, start grows on every turn and the loop ends.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos) {
            end = searchPath.size();
        }
        const std::string_view folder = searchPath.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::filesystem::path candidate = std::filesystem::path(folder) / wanted;
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindPovray(std::string_view userSetting) {
    const char* path = std::getenv("PATH");
    // Without a PATH the search has no folders, so only a setting with a slash can find the
    // program.
    return FindPovray(userSetting, path != nullptr ? std::string_view(path) : std::string_view());
}

std::vector<std::string> PovrayCommand(const std::filesystem::path& povray, RenderSize size) {
    if (size.width < kMinRenderSide || size.width > kMaxRenderSide || size.height < kMinRenderSide ||
        size.height > kMaxRenderSide) {
        throw std::invalid_argument("The picture size must be between " + std::to_string(kMinRenderSide) + " and " +
                                    std::to_string(kMaxRenderSide) + " pixels a side");
    }
    // Each element reaches the program as one argument with no shell between, so nothing is
    // quoted. The scene and picture names are relative, which works only because RunRenderCommand
    // starts the child inside the folder.
    return {
        povray.string(),
        "-D",  // no display window
        "-P",  // no pause at the end
        "+I" + std::string(kSceneFileName),
        "+O" + std::string(kPictureFileName),
        "+FN",  // PNG
        "+W" + std::to_string(size.width),
        "+H" + std::to_string(size.height),
        "+A0.3",
    };
}

RenderRun RunRenderCommand(const std::vector<std::string>& command, const std::filesystem::path& folder) {
    RenderRun run;
    if (command.empty()) {
        run.errorText = "No program to run";
        return run;
    }
    // The paths are made absolute before the child changes folder, or a relative one would be
    // looked up from the new place. posix_spawn does not search PATH, so command[0] must already
    // be a path to the program.
    const std::filesystem::path program = std::filesystem::absolute(command[0]);
    const std::filesystem::path log = std::filesystem::absolute(folder / kRenderLogName);
    const std::string folderText = std::filesystem::absolute(folder).string();

    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        // The pointers refer to the strings in `command`, which outlives the spawn. The interface
        // wants char* for historical reasons but does not write through them.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order they are added. Output must be opened on 1 before 2
    // is made a copy of it: both then share one file offset, so messages and errors follow one
    // another in the log instead of overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folderText.c_str());

    pid_t pid = 0;
    // The error number is the return value, not errno.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        run.errorText = "Cannot start \"" + program.string() + "\": " + std::strerror(error);
        return run;
    }
    run.started = true;

    int status = 0;
    // A signal handled by this process can interrupt the wait while the child still runs, so EINTR
    // means waiting again. Any other failure leaves the child's outcome unknown.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.errorText = std::string("Lost track of POV-Ray: ") + std::strerror(errno);
            return run;
        }
    }
    if (WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // The shells' convention: a child killed by signal 9 reports 137.
        run.exitStatus = 128 + WTERMSIG(status);
    }
    if (run.exitStatus != 0) {
        std::ifstream in(log, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        run.errorText = LastErrorLines(text.str());
    }
    return run;
}

namespace {

// A folder of its own under the system's temporary folder, removed with
// everything in it when the render is over, however it ends.
class RenderFolder {
public:
    RenderFolder() {
        // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards
        // holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "cupolith-render-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw FileError("create", pattern, std::strerror(errno));
        }
        m_path = pattern;
    }
    ~RenderFolder() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, as a destructor may be running
        // while another exception unwinds.
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the other owner still uses it.
    RenderFolder(const RenderFolder&) = delete;
    RenderFolder& operator=(const RenderFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

RenderRun RenderDomePicture(CDomeShape& shape, std::string_view name, const std::filesystem::path& png, RenderSize size,
                            const std::filesystem::path& povray) {
    // Built first, so that a size out of range throws before any folder or file is made.
    const std::vector<std::string> command = PovrayCommand(povray, size);
    const RenderFolder folder;
    WriteOptions options;
    options.folder = folder.path();
    if (!WriteIncludeFile(shape, name, options).written) {
        RenderRun nothing;
        nothing.errorText = "Face and Wire are both off: there is nothing to render";
        return nothing;
    }
    {
        // The block closes the scene's AtomicFile before POV-Ray starts, with Commit putting the
        // finished text in place.
        AtomicFile scene(folder.path() / kSceneFileName);
        scene.Write(RenderSceneText(shape, DomeIdentifier(name)));
        scene.Commit();
    }
    RenderRun run = RunRenderCommand(command, folder.path());
    if (!run.Succeeded()) {
        return run;
    }
    const std::filesystem::path picture = folder.path() / kPictureFileName;
    if (!std::filesystem::is_regular_file(picture)) {
        // A clean exit without a picture is still a failure. -1 lies outside the statuses
        // RunRenderCommand derives from an exit or a signal, so the two cannot be confused.
        run.exitStatus = -1;
        run.errorText = "POV-Ray finished but wrote no picture";
        return run;
    }
    AtomicFile out(png);
    out.Write(ReadWholeFile(picture));
    out.Commit();
    return run;
}

std::string LastErrorLines(std::string_view log) {
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitLines(log)) {
        if (!IsBlank(line) && line.rfind("Rendered ", 0) != 0) {
            lines.push_back(line);
        }
    }
    constexpr std::size_t kMostLines = 8;
    const auto first = std::find_if(lines.begin(), lines.end(), IsErrorLine);
    if (first != lines.end()) {
        const auto from = static_cast<std::size_t>(first - lines.begin());
        return Join(lines, from, std::min(lines.size(), from + kMostLines));
    }
    const std::size_t from = lines.size() > kMostLines / 2 ? lines.size() - kMostLines / 2 : 0;
    return Join(lines, from, lines.size());
}

}  // namespace cupolith
