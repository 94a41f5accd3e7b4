// The picture's scene in the real POV-Ray: it parses, renders and shows
// the dome, wherever the render folder is.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "formats/include_writer.h"
#include "geometry/catalogue.h"
#include "povray_stand_in.h"
#include "render/render_dome.h"
#include "render/render_folder.h"
#include "render/render_room.h"
#include "render/scene.h"

using namespace cupolith;

namespace {

// Renders domes with the POV-Ray found on the PATH, and with small scripts in its place where a
// run has to fail on purpose. A shape goes through RenderTo, RenderDomePicture or RenderDome, the
// picture is read into a QImage, and the pixel helpers judge what it shows, as a clean exit alone
// does not prove that a dome is in it. Tests that look at what a render leaves in the temporary
// folder first point TMPDIR at a folder of their own. That changes the environment of the whole
// process, so a guard puts it back at the end of its scope.
struct Rendered {
    RenderRun run;
    QImage picture;
};

std::filesystem::path Povray() {
    const auto povray = FindPovray();
    if (!povray) {
        // ADD_FAILURE marks the test as failed but lets it run on, and unlike ASSERT it may stand
        // in a function that returns a value. A machine without POV-Ray therefore fails these
        // tests instead of skipping them.
        ADD_FAILURE() << "POV-Ray is not on the PATH; scripts/setup.sh installs it";
        return "/nonexistent/povray";
    }
    return *povray;
}

// What the command line's --render does.
Rendered RenderTo(CDomeShape shape, const std::string& name, const std::filesystem::path& png, RenderSize size) {
    Rendered result;
    result.run = RenderDomePicture(shape, name, png, size, Povray());
    // Read only once the run is over. A missing or unreadable file gives a null QImage and no
    // error, so the tests check the run and the picture's size too.
    result.picture = QImage(QString::fromStdString(png.string()));
    return result;
}

// Points the process's temporary folder at a folder of the test's own.
class ScopedTemporaryFolder {
public:
    explicit ScopedTemporaryFolder(const std::filesystem::path& folder) {
        const char* old = std::getenv("TMPDIR");
        // Unset and set but empty are two states; m_had keeps them apart for the destructor.
        m_had = old != nullptr;
        // Copied before the setenv below, which may invalidate the string that getenv points to.
        m_old = m_had ? old : "";
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // The tests declare the guard after the TempFolder it names, so it is destroyed first and
    // TMPDIR is restored before that folder goes.
    ~ScopedTemporaryFolder() {
        if (m_had) {
            ::setenv("TMPDIR", m_old.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Pixels that differ clearly from the picture's top-left corner (the sky).
int PixelsUnlikeTheSky(const QImage& picture) {
    const QRgb sky = picture.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // The differences of the three channels are added up. Against a sky of (100, 150,
            // 200), a pixel of (110, 160, 215) is 35 away and passed over, while (110, 165, 216)
            // is 41 away and counts.
            if (std::abs(qRed(p) - qRed(sky)) + std::abs(qGreen(p) - qGreen(sky)) + std::abs(qBlue(p) - qBlue(sky)) >
                40) {
                ++count;
            }
        }
    }
    return count;
}

// The share of the picture's centre column, from top to bottom, taken by
// the bluish white of the dome's default material.
bool CentreShowsTheDome(const QImage& picture) {
    const int x = picture.width() / 2;
    // Looks at the middle half of the column, rows 15 to 44 of a picture 60 high; the first pixel
    // that fits settles it.
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
        const QRgb p = picture.pixel(x, y);
        // Blue must beat red by more than 8 and exceed 90 itself, which keeps out neutral greys
        // and dark pixels: (100, 100, 109) fits, (100, 100, 108) does not.
        if (qBlue(p) > qRed(p) + 8 && qBlue(p) > 90) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(PovrayRender, TheDefaultDomeRenders) {
    TempFolder folder;
    TempFolder temporary;
    const ScopedTemporaryFolder useTemporary(temporary.path());
    // The picture goes to another folder than the render's own files, so that temporary can be
    // expected empty at the end.
    const Rendered r = RenderTo(CDomeShape(), "", folder / "dome.png", RenderSize{80, 60});
    ASSERT_TRUE(r.run.Succeeded()) << r.run.errorText;
    ASSERT_FALSE(r.picture.isNull());
    EXPECT_EQ(r.picture.size(), QSize(80, 60));
    // At least a fifth of the picture must stand out from the sky: more than 960 of its 4800
    // pixels.
    EXPECT_GT(PixelsUnlikeTheSky(r.picture), 80 * 60 / 5);
    EXPECT_TRUE(CentreShowsTheDome(r.picture));
    // The render folder went with the render.
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

// What is in the render folders under `temporary` now.
struct FolderLook {
    std::set<std::string> names;
    std::uint64_t bytes = 0;
};

// Runs while a render creates and removes files in the same folder, so it uses the overloads that
// report through an error code: a file vanishing halfway must not throw.
FolderLook LookInto(const std::filesystem::path& temporary) {
    FolderLook look;
    std::error_code error;
    // A failed step sets error and ends the loop; the look then holds what was found so far.
    for (std::filesystem::recursive_directory_iterator entry(temporary, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        if (!entry->is_regular_file(ignored)) continue;
        // The bare file name, as the render folder above it has a different name for each render.
        look.names.insert(entry->path().filename().string());
        const std::uintmax_t size = entry->file_size(ignored);
        // On failure file_size returns the largest uintmax_t, which would wreck the sum, so a file
        // that has just vanished adds nothing.
        if (!ignored) look.bytes += size;
    }
    return look;
}

TEST(PovrayRender, PovRayWritesInItsFolderOnlyWhatTheRoomCounts) {
    TempFolder folder;
    TempFolder temporary;
    const ScopedTemporaryFolder useTemporary(temporary.path());
    const CDomeShape shape;
    constexpr RenderSize kSize{1024, 768};
    // Looked at every time the render asks whether to stop, POV-Ray's
    // whole run long.
    std::set<std::string> seen;
    std::uint64_t most = 0;
    int looks = 0;
    RenderWatch watch;
    watch.stop = [&] {
        const FolderLook look = LookInto(temporary.path());
        seen.insert(look.names.begin(), look.names.end());
        // The peak of the total at one moment, which is what the disk must have room for, not a
        // sum of each file's own peak.
        most = std::max(most, look.bytes);
        ++looks;
        return false;
    };
    // The render gets a copy, so that the bound below is worked out from a shape it has not
    // touched.
    CDomeShape record = shape;
    const RenderedPicture picture = RenderDome(record, "", kSize, Povray(), watch);
    ASSERT_TRUE(picture.run.Succeeded()) << RenderFailureText(picture.run);
    // With no look, or a single one, the checks on seen and most would pass while proving next to
    // nothing.
    EXPECT_GT(looks, 1);
    const std::set<std::string> counted = {"Dome.INC", std::string(kSceneFileName), std::string(kRenderLogName),
                                           std::string(kPictureFileName), std::string(kRenderLockName)};
    // Checks in one direction: a file seen must be a counted one, but a counted file need not have
    // been seen, since it may come and go between two looks.
    for (const std::string& name : seen) EXPECT_TRUE(counted.contains(name)) << name << " is not in the room";
    EXPECT_LE(most, RenderRoomBound(shape, "", kSize));
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

TEST(PovrayRender, EveryKindOfIncludeFileParses) {
    struct Case {
        const char* what;
        int face;
        int wire;
        int smooth;
        double diagonals;
    };
    const Case cases[] = {
        {"faces only", 1, 0, 0, 0.0},
        {"wire only, with diagonals", 0, 1, 0, 1.0},
        {"smooth faces and wire", 1, 1, 1, 0.0},
    };
    for (const Case& c : cases) {
        // A new shape for each case, so that no setting carries over from the one before.
        CDomeShape shape;
        shape.m_Face = c.face;
        shape.m_Wire = c.wire;
        shape.m_Smooth = c.smooth;
        shape.m_MainDiagonal = shape.m_SecondaryDiagonal = c.diagonals;
        shape.m_WindowIndex = 0;
        shape.m_Twist = 45;
        // Called after the index fields are set and before the shape is rendered.
        shape.SelectFunctions();
        TempFolder folder;
        const Rendered r = RenderTo(shape, "test dome", folder / "dome.png", RenderSize{32, 24});
        EXPECT_TRUE(r.run.Succeeded()) << c.what << ": " << r.run.errorText;
        EXPECT_EQ(r.picture.size(), QSize(32, 24)) << c.what;
        EXPECT_GT(PixelsUnlikeTheSky(r.picture), 32 * 24 / 10) << c.what;
    }
}

TEST(PovrayRender, WorksOutsideTheTemporaryFolderAndWithAwkwardNames) {
    // POV-Ray's default file restrictions allow reading and writing only in
    // the temporary folder and the current one; POV-Ray runs in its render
    // folder, so any folder serves, blanks and quotes included.
    TempFolder awkward(std::filesystem::path(CUPOLITH_TEST_OUTPUT_DIR), "render 'in' \"here\" ");
    {
        // The render folder is made inside the awkward folder too, beside the picture. The guard's
        // scope ends before the folder is listed.
        const ScopedTemporaryFolder useTemporary(awkward.path());
        // The dome's name holds a quote and a semicolon, which could end a string or a statement
        // if they reached POV-Ray's language as they are.
        const Rendered r = RenderTo(CDomeShape(), "x\"; y", awkward / "my picture.png", RenderSize{32, 24});
        EXPECT_TRUE(r.run.Succeeded()) << r.run.errorText;
        EXPECT_EQ(r.picture.size(), QSize(32, 24));
    }
    // Nothing but the picture is left.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(awkward.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"my picture.png"});
}

TEST(PovrayRender, APictureIsReplacedOnlyByAWholeOne) {
    TempFolder folder;
    TempFolder bin;
    const auto png = folder / "dome.png";
    WriteFile(png, "the previous picture");
    // POV-Ray failing: the previous picture stays.
    const auto failing = WriteScript(bin / "failing-povray", "echo 'Parse Error: no' >&2\nexit 1\n");
    CDomeShape shape;
    const RenderRun failed = RenderDomePicture(shape, "", png, RenderSize{16, 16}, failing);
    EXPECT_FALSE(failed.Succeeded());
    EXPECT_EQ(failed.errorText, "Parse Error: no");
    EXPECT_EQ(ReadFile(png), "the previous picture");
    // Succeeding without a picture is a failure too.
    const auto silent = WriteScript(bin / "silent-povray", "exit 0\n");
    // Exit status 0 alone is not enough: the script wrote neither a file nor anything to standard
    // output.
    const RenderRun empty = RenderDomePicture(shape, "", png, RenderSize{16, 16}, silent);
    EXPECT_FALSE(empty.Succeeded());
    EXPECT_EQ(ReadFile(png), "the previous picture");
    // Nothing to render: POV-Ray is not even started.
    shape.m_Face = shape.m_Wire = 0;
    // Given the real POV-Ray, so that started being false comes from the shape and not from a
    // program that cannot run.
    const RenderRun nothing = RenderDomePicture(shape, "", png, RenderSize{16, 16}, Povray());
    EXPECT_FALSE(nothing.started);
    EXPECT_NE(nothing.errorText.find("nothing to render"), std::string::npos);
    EXPECT_EQ(ReadFile(png), "the previous picture");
    // POV-Ray succeeding: the new picture.
    shape.m_Face = 1;
    const Rendered r = RenderTo(shape, "", png, RenderSize{16, 16});
    EXPECT_TRUE(r.run.Succeeded()) << r.run.errorText;
    EXPECT_EQ(r.picture.size(), QSize(16, 16));
}

TEST(PovrayRender, AnUnreadableIncludeFileIsReportedWithPovRaysWords) {
    TempFolder folder;
    // The triangle has two corners where POV-Ray wants three, so the parser stops inside the
    // include file and not in the scene.
    WriteFile(folder / "Dome.INC", "#declare Dome_Face = union { triangle { <0,0,0>, <1,0,0> } }\n");
    WriteFile(folder / std::string(kSceneFileName), RenderSceneText(CDomeShape(), "Dome"));
    // Runs the command directly on files laid out by hand, as the usual path would write an
    // include file that parses.
    const RenderRun run = RunRenderCommand(PovrayCommand(Povray(), RenderSize{16, 16}), folder.path());
    EXPECT_TRUE(run.started);
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.errorText.find("Dome.INC"), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find("Parse Error"), std::string::npos) << run.errorText;
    EXPECT_FALSE(std::filesystem::exists(folder / std::string(kPictureFileName)));
}

TEST(PovrayRender, TheMesh2GivesTheUnionsPicture) {
    // Render gives POV-Ray the faces as a mesh2: the picture must be the
    // union's, no pixel differing by more than 2% of the range.
    struct Case {
        const char* what;
        void (*setUp)(CDomeShape&);
    };
    const Case cases[] = {
        {"default dome", [](CDomeShape&) {}},
        {"smooth", [](CDomeShape& s) { s.m_Smooth = 1; }},
        {"twisted star with windows",
         [](CDomeShape& s) {
             s.m_Twist = 60;
             s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
             s.m_WindowIndex = *CatalogueIndex(Catalogue::Window, "Moscou");
             s.m_Height = 0.3;
             s.m_PerSide = 2;
         }},
    };
    for (const Case& c : cases) {
        QImage pictures[2];
        int k = 0;
        // The order fixes the places: pictures[0] is the union's, pictures[1] the mesh2's.
        for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2}) {
            // Set up afresh for each format, so that both renders start from the same shape.
            CDomeShape shape;
            c.setUp(shape);
            shape.SelectFunctions();
            const RenderedPicture rendered = RenderDome(shape, "", RenderSize{160, 120}, Povray(), {}, format);
            ASSERT_TRUE(rendered.run.Succeeded()) << c.what << ": " << RenderFailureText(rendered.run);
            pictures[k++] =
                QImage::fromData(QByteArray(rendered.png.data(), static_cast<qsizetype>(rendered.png.size())));
        }
        // Fatal, because the loops below read 160 x 120 pixels from both pictures without looking
        // at their sizes.
        ASSERT_EQ(pictures[0].size(), QSize(160, 120)) << c.what;
        ASSERT_EQ(pictures[1].size(), QSize(160, 120)) << c.what;
        int differing = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                const QRgb a = pictures[0].pixel(x, y);
                const QRgb b = pictures[1].pixel(x, y);
                const int most = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                // Judged by the worst channel, not the sum. 2% of 255 is 5.1, so a difference of 5
                // passes and 6 counts.
                differing += most > 5 ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << c.what << ": " << differing << " pixels differ";
        // Two blank pictures would agree as well; this shows that there is a dome to compare.
        EXPECT_GT(PixelsUnlikeTheSky(pictures[1]), 160 * 120 / 5) << c.what;
    }
}

TEST(PovrayRender, ThePictureIsCheckedBeforeItReplacesAnything) {
    TempFolder folder;
    TempFolder bin;
    const auto png = folder / "dome.png";
    // A real PNG, but 16 x 16 where 32 x 24 is asked for.
    CDomeShape shape;
    ASSERT_TRUE(RenderTo(shape, "", folder / "small.png", RenderSize{16, 16}).run.Succeeded());
    // Each script writes by a relative name, which works because POV-Ray's place is taken inside
    // the render folder. The 20 bytes of the cut file are the signature (8), the chunk's length
    // and name (8) and the width (4), so it ends before the height.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"garbage", "echo garbage > cupolith_render.png\n"},
        {"another size", "cp '" + (folder / "small.png").string() + "' cupolith_render.png\n"},
        {"a PNG cut short", "head -c 20 '" + (folder / "small.png").string() + "' > cupolith_render.png\n"},
    };
    for (const auto& c : cases) {
        // Written again for each case, so that one case's result cannot hide or cause another's.
        WriteFile(png, "the previous picture");
        const auto povray = WriteScript(bin / "povray", c.body + "exit 0\n");
        const RenderRun run = RenderDomePicture(shape, "", png, RenderSize{32, 24}, povray);
        EXPECT_FALSE(run.Succeeded()) << c.what;
        // The script exited with 0, so it is the check of the picture, not the exit status, that
        // makes this run a failure.
        EXPECT_TRUE(run.noPicture) << c.what;
        EXPECT_EQ(run.errorText, NotThePictureText(RenderSize{32, 24})) << c.what;
        EXPECT_EQ(ReadFile(png), "the previous picture") << c.what;
    }
}
