#include "render/render_dome.h"

#include <fstream>
#include <sstream>

#include "output/atomic_file.h"
#include "output/dome_identifier.h"
#include "output/include_writer.h"
#include "render/render_folder.h"
#include "render/scene.h"

namespace cupolith {

namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool StopAsked(const RenderWatch& watch) { return watch.stop && watch.stop(); }

// NAME.INC and the scene around it in folder; false when Face and Wire are
// both off and there is nothing to write. Throws WriteCancelled when the
// watch stops it.
bool WriteRenderFiles(CDomeShape& shape, std::string_view name, const std::filesystem::path& folder,
                      const RenderWatch& watch) {
    if (watch.progress) {
        watch.progress(RenderStage::Writing, -1);
    }
    WriteOptions options;
    options.folder = folder;
    if (watch.stop) {
        options.progress = [&watch](std::uint64_t, std::uint64_t) { return !watch.stop(); };
    }
    if (!WriteIncludeFile(shape, name, options).written) {
        return false;
    }
    AtomicFile scene(folder / kSceneFileName);
    scene.Write(RenderSceneText(shape, DomeIdentifier(name)));
    scene.Commit();
    return true;
}

}  // namespace

RenderedPicture RenderDome(CDomeShape& shape, std::string_view name, RenderSize size,
                           const std::filesystem::path& povray, const RenderWatch& watch) {
    const std::vector<std::string> command = PovrayCommand(povray, size);
    RenderedPicture result;
    const RenderFolder folder;
    try {
        if (!WriteRenderFiles(shape, name, folder.path(), watch)) {
            result.run.errorText = kNothingToRenderText;
            return result;
        }
    } catch (const WriteCancelled&) {
        result.run.stopped = true;
        return result;
    }
    if (StopAsked(watch)) {
        result.run.stopped = true;
        return result;
    }
    result.run = RunRenderCommand(command, folder.path(), watch);
    if (!result.run.Succeeded()) {
        return result;
    }
    const std::filesystem::path picture = folder.path() / kPictureFileName;
    if (!std::filesystem::is_regular_file(picture)) {
        result.run.noPicture = true;
        result.run.errorText = kNoPictureText;
        return result;
    }
    result.png = ReadWholeFile(picture);
    return result;
}

RenderRun RenderDomePicture(CDomeShape& shape, std::string_view name, const std::filesystem::path& png, RenderSize size,
                            const std::filesystem::path& povray, const RenderWatch& watch) {
    const RenderedPicture picture = RenderDome(shape, name, size, povray, watch);
    if (picture.run.Succeeded()) {
        AtomicFile out(png, picture.png.size());
        out.Write(picture.png);
        out.Commit();
    }
    return picture.run;
}

}  // namespace cupolith
