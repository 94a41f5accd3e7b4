/*
 * Takes a dome through one render and brings the picture back as bytes in memory. RenderDome
 * writes the include file and the scene into a RenderFolder, has RunRenderCommand run POV-Ray
 * there, then reads the PNG and checks its header before the folder's destructor deletes it.
 * Failures found on the way are recorded in the RenderRun, so callers test Succeeded() before
 * using the bytes. RenderDomePicture adds the step of putting them in a file.
 */
#include "render/render_dome.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "formats/write_options.h"
#include "io/atomic_file.h"
#include "render/render_folder.h"
#include "render/scene.h"
#include "text/dome_identifier.h"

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
                      const RenderWatch& watch, FaceFormat format) {
    if (watch.progress) {
        watch.progress(RenderStage::Writing, -1);
    }
    WriteOptions options;
    options.folder = folder;
    if (watch.stop) {
        // The watch's answer is inverted: false from this callback cancels the write.
        options.progress = [&watch](std::uint64_t, std::uint64_t) { return !watch.stop(); };
    }
    if (!WriteDome(shape, name, options, format).written) {
        return false;
    }
    ReplaceFile(folder / kSceneFileName, RenderSceneText(shape, DomeIdentifier(name)));
    return true;
}

// Needs at + 4 to lie within bytes. The cast keeps a byte above 0x7F from being sign-extended over
// the higher ones; 00 00 01 40 gives 1 * 256 + 64 = 320.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace

std::string NotThePictureText(RenderSize size) {
    return "POV-Ray finished but its picture is not a PNG of " + std::to_string(size.width) + " x " +
           std::to_string(size.height) + " pixels";
}

std::optional<RenderSize> PngSize(std::string_view bytes) {
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // The signature, then the IHDR chunk of 13 bytes: width and height first.
    if (bytes.size() < 33 || !bytes.starts_with(kSignature) || BigEndian32(bytes, 8) != 13 ||
        bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    // The 33 bytes required above are 8 of signature, 4 of length, 4 of type, 13 of data and 4 of
    // checksum, so both reads stay inside.
    const std::uint32_t width = BigEndian32(bytes, 16);
    const std::uint32_t height = BigEndian32(bytes, 20);
    // Compared while unsigned, so that a huge value cannot turn negative in the casts to int.
    if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(kMaxRenderSide) ||
        height > static_cast<std::uint32_t>(kMaxRenderSide)) {
        return std::nullopt;
    }
    return RenderSize{static_cast<int>(width), static_cast<int>(height)};
}

RenderedPicture RenderDome(CDomeShape& shape, std::string_view name, RenderSize size,
                           const std::filesystem::path& povray, const RenderWatch& watch, FaceFormat format) {
    // Built before the folder exists: a size outside the limits throws with nothing written.
    const std::vector<std::string> command = PovrayCommand(povray, size);
    RenderedPicture result;
    const RenderFolder folder;
    try {
        if (!WriteRenderFiles(shape, name, folder.path(), watch, format)) {
            result.run.errorText = kNothingToRenderText;
            return result;
        }
    } catch (const WriteCancelled&) {
        result.run.stopped = true;
        return result;
    }
    // Catches a stop that came after the writer last asked, before a process is started for
    // nothing.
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
        // The exit status is 0 here, so this flag alone makes Succeeded() false; it also has
        // RenderFailureText leave the status out.
        result.run.noPicture = true;
        result.run.errorText = kNoPictureText;
        return result;
    }
    result.png = ReadWholeFile(picture);
    const std::optional<RenderSize> written = PngSize(result.png);
    if (!written || written->width != size.width || written->height != size.height) {
        result.png.clear();
        result.run.noPicture = true;
        result.run.errorText = NotThePictureText(size);
    }
    return result;
}

RenderRun RenderDomePicture(CDomeShape& shape, std::string_view name, const std::filesystem::path& png, RenderSize size,
                            const std::filesystem::path& povray, const RenderWatch& watch) {
    const RenderedPicture picture = RenderDome(shape, name, size, povray, watch);
    if (picture.run.Succeeded()) {
        ReplaceFile(png, picture.png);
    }
    return picture.run;
}

}  // namespace cupolith
