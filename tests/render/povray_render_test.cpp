// The picture's scene in the real POV-Ray: it parses, renders and shows
// the dome, wherever the render folder is.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <vector>

#include "output/include_writer.h"
#include "povray_stand_in.h"
#include "render/render_dome.h"
#include "render/scene.h"

using namespace cupolith;

namespace {

struct Rendered {
    RenderRun run;
    QImage picture;
};

std::filesystem::path Povray() {
    const auto povray = FindPovray();
    if (!povray) {
        ADD_FAILURE() << "POV-Ray is not on the PATH; scripts/setup.sh installs it";
        return "/nonexistent/povray";
    }
    return *povray;
}

// What the command line's --render does.
Rendered RenderTo(CDomeShape shape, const std::string& name, const std::filesystem::path& png, RenderSize size) {
    Rendered result;
    result.run = RenderDomePicture(shape, name, png, size, Povray());
    result.picture = QImage(QString::fromStdString(png.string()));
    return result;
}

// Points the process's temporary folder at a folder of the test's own.
class ScopedTemporaryFolder {
public:
    explicit ScopedTemporaryFolder(const std::filesystem::path& folder) {
        const char* old = std::getenv("TMPDIR");
        m_had = old != nullptr;
        m_old = m_had ? old : "";
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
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
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
        const QRgb p = picture.pixel(x, y);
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
    const Rendered r = RenderTo(CDomeShape(), "", folder / "dome.png", RenderSize{80, 60});
    ASSERT_TRUE(r.run.Succeeded()) << r.run.errorText;
    ASSERT_FALSE(r.picture.isNull());
    EXPECT_EQ(r.picture.size(), QSize(80, 60));
    EXPECT_GT(PixelsUnlikeTheSky(r.picture), 80 * 60 / 5);
    EXPECT_TRUE(CentreShowsTheDome(r.picture));
    // The render folder went with the render.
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
        CDomeShape shape;
        shape.m_Face = c.face;
        shape.m_Wire = c.wire;
        shape.m_Smooth = c.smooth;
        shape.m_MainDiagonal = shape.m_SecondaryDiagonal = c.diagonals;
        shape.m_WindowIndex = 0;
        shape.m_Twist = 45;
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
        const ScopedTemporaryFolder useTemporary(awkward.path());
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
    const RenderRun empty = RenderDomePicture(shape, "", png, RenderSize{16, 16}, silent);
    EXPECT_FALSE(empty.Succeeded());
    EXPECT_EQ(ReadFile(png), "the previous picture");
    // Nothing to render: POV-Ray is not even started.
    shape.m_Face = shape.m_Wire = 0;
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
    WriteFile(folder / "Dome.INC", "#declare Dome_Face = union { triangle { <0,0,0>, <1,0,0> } }\n");
    WriteFile(folder / std::string(kSceneFileName), RenderSceneText(CDomeShape(), "Dome"));
    const RenderRun run = RunRenderCommand(PovrayCommand(Povray(), RenderSize{16, 16}), folder.path());
    EXPECT_TRUE(run.started);
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.errorText.find("Dome.INC"), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find("Parse Error"), std::string::npos) << run.errorText;
    EXPECT_FALSE(std::filesystem::exists(folder / std::string(kPictureFileName)));
}
