// Not checks: pictures of the window with its preview for the README, kept
// by the run in the build folder. Each dome is set up as a user would,
// with the lists and the fields.
#include <functional>

#include "tests/ui/preview_helpers.h"
#include "tests/ui/window_fixture.h"

using namespace cupolith;

namespace {

class PreviewScreenshot : public WindowTest {
protected:
    void Keep(const char* file) {
        ASSERT_TRUE(WaitForPreview(Dialog().Preview()));
        ASSERT_TRUE(m_prompts.shown.empty()) << m_prompts.Texts().join(" / ").toStdString();
        const QImage picture = Dialog().grab().toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QStringLiteral(CUPOLITH_TEST_OUTPUT_DIR "/") + QString::fromLatin1(file)));
    }
};

TEST_F(PreviewScreenshot, DefaultHemisphere) { Keep("window-hemisphere.png"); }

TEST_F(PreviewScreenshot, OnionWithWindows) {
    TypeInto(1031, "Onion");
    TypeInto(1001, "8");
    ASSERT_TRUE(ChooseByKeys(List(1005), "Sinus-Mongole"));
    ASSERT_TRUE(ChooseByKeys(List(1008), "Chapeau"));
    TypeInto(1010, "0.15");
    TypeInto(1019, "1");
    TypeInto(1021, "5");
    TypeInto(1023, "12");
    TypeInto(1025, "2");
    Click(Check(1014));
    Keep("window-onion.png");
}

TEST_F(PreviewScreenshot, TwistedStarWithWireFrame) {
    TypeInto(1031, "Star");
    ASSERT_TRUE(ChooseByKeys(List(1000), "Etoile"));
    TypeInto(1001, "5");
    TypeInto(1006, "45");
    TypeInto(1019, "3");
    TypeInto(1021, "2");
    TypeInto(1023, "10");
    TypeInto(1025, "1");
    Click(Check(1027));
    Keep("window-star.png");
}

}  // namespace
