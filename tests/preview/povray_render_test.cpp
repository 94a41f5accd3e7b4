// The picture's scene in the real POV-Ray: it parses, renders and shows
// the dome, wherever the render folder is.
#include <gtest/gtest.h>

#include <QImage>

#include "output/include_writer.h"
#include "output/render_scene.h"
#include "test_folder.h"

namespace {

struct Rendered {
    RenderRun run;
    QImage picture;
};

// What the command line's --render does: the include file and the scene
// into a folder, POV-Ray run there.
Rendered RenderIn(CDomeShape shape, const std::string& name, const std::filesystem::path& folder, RenderSize size) {
    IncludeOptions options;
    options.folder = folder;
    WriteIncludeFile(shape, name, options);
    WriteText(folder / std::string(kSceneFileName), RenderSceneText(shape, DomeIdentifier(name)));
    const auto povray = FindPovray();
    if (!povray) {
        ADD_FAILURE() << "POV-Ray is not on the PATH; scripts/setup.sh installs it";
        return {};
    }
    Rendered result;
    result.run = RunRenderCommand(PovrayCommand(*povray, size), folder);
    result.picture = QImage(QString::fromStdString((folder / std::string(kPictureFileName)).string()));
    return result;
}

// Pixels that differ clearly from the picture's top-left corner (the sky).
int PixelsUnlikeTheSky(const QImage& picture) {
    const QRgb sky = picture.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - qRed(sky)) + std::abs(qGreen(p) - qGreen(sky)) + std::abs(qBlue(p) - qBlue(sky)) > 40) {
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
    TestFolder folder;
    const Rendered r = RenderIn(CDomeShape(), "", folder.path(), RenderSize{80, 60});
    ASSERT_TRUE(r.run.Succeeded()) << r.run.errorText;
    ASSERT_FALSE(r.picture.isNull());
    EXPECT_EQ(r.picture.size(), QSize(80, 60));
    EXPECT_GT(PixelsUnlikeTheSky(r.picture), 80 * 60 / 5);
    EXPECT_TRUE(CentreShowsTheDome(r.picture));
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
        TestFolder folder;
        const Rendered r = RenderIn(shape, "test dome", folder.path(), RenderSize{32, 24});
        EXPECT_TRUE(r.run.Succeeded()) << c.what << ": " << r.run.errorText;
        EXPECT_EQ(r.picture.size(), QSize(32, 24)) << c.what;
        EXPECT_GT(PixelsUnlikeTheSky(r.picture), 32 * 24 / 10) << c.what;
    }
}

TEST(PovrayRender, WorksInAFolderOutsideTheTemporaryOneWithAnAwkwardName) {
    // POV-Ray's default file restrictions allow reading and writing only in
    // the temporary folder and the current one; the render runs in its
    // folder, so any folder serves, blanks and quotes included.
    TestFolder folder(std::filesystem::path(CUPOLITH_TEST_OUTPUT_DIR), "render 'in' \"here\" ");
    const Rendered r = RenderIn(CDomeShape(), "x", folder.path(), RenderSize{32, 24});
    EXPECT_TRUE(r.run.Succeeded()) << r.run.errorText;
    EXPECT_EQ(r.picture.size(), QSize(32, 24));
}

TEST(PovrayRender, AnUnreadableIncludeFileIsReportedWithPovRaysWords) {
    TestFolder folder;
    WriteText(folder / "Dome.INC", "#declare Dome_Face = union { triangle { <0,0,0>, <1,0,0> } }\n");
    WriteText(folder / std::string(kSceneFileName), RenderSceneText(CDomeShape(), "Dome"));
    const auto povray = FindPovray();
    ASSERT_TRUE(povray);
    const RenderRun run = RunRenderCommand(PovrayCommand(*povray, RenderSize{16, 16}), folder.path());
    EXPECT_TRUE(run.started);
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_NE(run.errorText.find("Dome.INC"), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find("Parse Error"), std::string::npos) << run.errorText;
    EXPECT_FALSE(std::filesystem::exists(folder / std::string(kPictureFileName)));
}
