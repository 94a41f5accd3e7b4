// The picture's scene, the search for POV-Ray, its command line and the
// runner, without POV-Ray itself: a script stands in where one must run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "povray_stand_in.h"
#include "render/povray.h"
#include "render/povray_log.h"
#include "render/povray_run.h"
#include "render/render_dome.h"
#include "render/scene.h"
#include "view/framing.h"
#include "view/preview_mesh.h"

using namespace cupolith;

// Checks each step around a render on its own: the scene's text, the search for the program, its
// arguments, the runner, and the readers of POV-Ray's log and of a PNG header. The text functions
// are compared with strings written out here. The runner's tests put a shell script in one folder,
// run it in a second one and read the files it leaves there. A few tests change the current folder
// or the environment, which the whole process shares, and put it back before they end.
TEST(RenderSceneText, IncludesTheDomeAndShowsWhatItDeclares) {
    const CDomeShape shape;
    const std::string scene = RenderSceneText(shape, "my_dome");
    EXPECT_NE(scene.find("#version 3.7;\n"), std::string::npos);
    EXPECT_NE(scene.find("#include \"my_dome.INC\"\n"), std::string::npos);
    // An include file may declare faces, wire or both. The #ifdef lets the scene pass over a part
    // that is not declared instead of failing to parse.
    EXPECT_NE(scene.find("#ifdef (my_dome_Wire) object { my_dome_Wire } #end\n"), std::string::npos);
    EXPECT_NE(scene.find("#ifdef (my_dome_Face) object { my_dome_Face } #end\n"), std::string::npos);
    EXPECT_NE(scene.find("camera {"), std::string::npos);
    EXPECT_NE(scene.find("plane {"), std::string::npos);
    std::size_t lights = 0;
    // Searching on from at + 1 finds each light once and ends when none is left.
    for (std::size_t at = scene.find("light_source"); at != std::string::npos;
         at = scene.find("light_source", at + 1)) {
        ++lights;
    }
    EXPECT_EQ(lights, 2u);
    // The scene leaves the include file's own materials alone.
    EXPECT_EQ(scene.find("FaceMaterial"), std::string::npos);
}

namespace {

// The height of the scene's ground plane.
double GroundHeight(const std::string& scene) {
    // The text sought is 13 characters long, its line break and two blanks of indent included, so
    // at + 13 is where the number starts; stod stops at the first character that does not belong
    // to it.
    const std::size_t at = scene.find("plane {\n  y, ");
    // Without a plane the result is NaN, which fails both EXPECT_NEAR and EXPECT_LT, so a missing
    // ground cannot pass for one at 0.
    return at == std::string::npos ? std::nan("") : std::stod(scene.substr(at + 13));
}

}  // namespace

TEST(RenderSceneText, FramesTheDomeInPovRaysOrientation) {
    // The default dome is the unit hemisphere on z = 0; POV-Ray sees its
    // centre at y = 0.5 and the ground below the wire frame's joints.
    CDomeShape shape;
    std::string scene = RenderSceneText(shape, "Dome");
    // The dome's centre (0, 0, 0.5) has its height moved from z to y. The last number is a
    // negative zero, and since this compares text, its sign has to match too.
    EXPECT_NE(scene.find("#declare DomeCenter = <0.000000, 0.500000, -0.000000>;"), std::string::npos) << scene;
    EXPECT_NEAR(GroundHeight(scene), -0.03, 1e-6) << scene;

    shape.m_Wire = 0;
    shape.m_Height = 0.5;
    scene = RenderSceneText(shape, "Dome");
    // Without the wire no room is left for joints, and halving the height does not move the rim,
    // so the ground lies at exactly the rim's level.
    EXPECT_NEAR(GroundHeight(scene), 0.0, 1e-6) << scene;

    shape.m_Height = -2.0;  // windows pushed below the rim
    shape.m_WindowIndex = 2;
    // Follows the change of the window index, before the scene is written from the shape.
    shape.SelectFunctions();
    EXPECT_LT(GroundHeight(RenderSceneText(shape, "Dome")), -0.5);

    const ViewFraming view = FrameDome(CDomeShape());
    // The rim is 1 away from the axis and 0.5 below the centre, so the radius is the root of 1 +
    // 0.25, about 1.118.
    EXPECT_NEAR(view.radius, std::sqrt(1.25), 1e-9);  // to the rim from (0, 0, 0.5)
    // The framing ends at the rim, at 0, though the same dome's scene has its ground at -0.03: the
    // room for the joints is the scene's own addition.
    EXPECT_NEAR(view.lowest, 0.0, 1e-9);
}

TEST(RenderSceneText, RefusesTextThatIsNoIdentifier) {
    const CDomeShape shape;
    // The name becomes both a file name in quotes and the start of identifiers. A quote or a line
    // break in it would end the #include and let the rest be read as scene code; a blank, a
    // leading digit or a letter outside ASCII makes no identifier.
    for (const char* bad : {"", "my dome", "1dome", "a\"b", "a.INC\"\n#declare", "dôme"}) {
        EXPECT_THROW(RenderSceneText(shape, bad), std::invalid_argument) << bad;
    }
    EXPECT_NO_THROW(RenderSceneText(shape, "_1"));
}

TEST(FindPovray, LooksOnlyWhereItIsTold) {
    TempFolder bin;
    TempFolder other;
    WriteScript(bin / "povray", "exit 0\n");
    WriteScript(bin / "mypov", "exit 0\n");
    // Has the right name but no execute permission, as WriteFile, unlike WriteScript, sets none.
    WriteFile(other / "povray", "not executable\n");
    const std::string binPath = bin.path().string();
    const std::string otherPath = other.path().string();

    // An empty search path finds nothing; the process's own PATH does not step in for it.
    EXPECT_FALSE(FindPovray("", ""));
    // An empty program name stands for the default, povray.
    EXPECT_EQ(FindPovray("", binPath), bin / "povray");
    EXPECT_EQ(FindPovray("", otherPath + ":" + binPath), bin / "povray");  // skips the file that cannot run
    EXPECT_FALSE(FindPovray("", otherPath));
    EXPECT_EQ(FindPovray("mypov", binPath), bin / "mypov");
    // A name with a folder in it is taken as a path, so it needs no search path.
    EXPECT_EQ(FindPovray((bin / "mypov").string(), ""), bin / "mypov");
    // A path that leads nowhere is not replaced by the povray that binPath does offer.
    EXPECT_FALSE(FindPovray((bin / "missing").string(), binPath));
    EXPECT_FALSE(FindPovray(bin.path().string(), ""));  // a folder is no program
}

TEST(FindPovray, NeverRunsAProgramFromTheCurrentFolder) {
    TempFolder here;
    WriteScript(here / "povray", "exit 0\n");
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so the results are gathered first and
    // checked after it has been restored; a failing check then cannot leave later tests in a
    // folder about to be removed.
    std::filesystem::current_path(here.path());
    // Shells read an empty entry in PATH as the current folder, and ":" is two of them. The search
    // must not follow that custom.
    const auto emptyEntry = FindPovray("", ":");
    const auto dotEntry = FindPovray("", ".");
    const auto relative = FindPovray("", "./");
    std::filesystem::create_directory(here / "bin");
    WriteScript(here / "bin" / "povray", "exit 0\n");
    // A relative entry depends on the current folder just as "." does, so it is passed over
    // although bin/povray exists and can run.
    const auto relativeFolder = FindPovray("", "bin:nowhere");
    const auto named = FindPovray("povray", "bin");
    std::filesystem::current_path(previous);
    EXPECT_FALSE(emptyEntry);
    EXPECT_FALSE(dotEntry);
    EXPECT_FALSE(relative);
    EXPECT_FALSE(relativeFolder);
    EXPECT_FALSE(named);
}

TEST(PovrayFromEnvironment, ReadsCupolithPovray) {
    const char* old = std::getenv(kPovrayVariable);
    // Kept as a copy, since the setenv below may invalidate what old points to; afterwards old is
    // only compared with null, to tell an unset variable from an empty one.
    const std::string kept = old != nullptr ? old : "";
    ::setenv(kPovrayVariable, "/opt/povray/bin/povray", 1);
    EXPECT_EQ(PovrayFromEnvironment(), "/opt/povray/bin/povray");
    ::unsetenv(kPovrayVariable);
    EXPECT_EQ(PovrayFromEnvironment(), "");
    if (old != nullptr) {
        ::setenv(kPovrayVariable, kept.c_str(), 1);
    }
    EXPECT_EQ(PovrayNotFoundText(""), "POV-Ray was not found: no program \"povray\" on the search path (PATH)");
    EXPECT_EQ(PovrayNotFoundText("/x/povray"), "POV-Ray was not found at \"/x/povray\"");
}

TEST(PovrayCommand, RendersTheFixedFilesWithoutADisplay) {
    // -D and -P turn off the display and the pause at the end, which nobody would be there to
    // answer. +O- sends the picture to standard output, where RunRenderCommand takes it from, and
    // +FN makes it a PNG.
    const std::vector<std::string> expected = {
        "/usr/bin/povray", "-D", "-P", "+Icupolith_scene.pov", "+O-", "+FN", "+W320", "+H240", "+A0.3",
    };
    EXPECT_EQ(PovrayCommand("/usr/bin/povray", RenderSize{320, 240}), expected);
    // One side out of range is enough, at either end: 7 is refused beside a height of 240, and
    // 9000 beside a width of 320, although 320 x 240 was accepted above.
    EXPECT_THROW(PovrayCommand("/usr/bin/povray", RenderSize{7, 240}), std::invalid_argument);
    EXPECT_THROW(PovrayCommand("/usr/bin/povray", RenderSize{320, 9000}), std::invalid_argument);
}

TEST(RunRenderCommand, PassesEveryArgumentAsItIsInTheRenderFolder) {
    TempFolder bin;
    TempFolder work(std::filesystem::temp_directory_path(), "cupolith preview 'quoted' \"folder\" ");
    // The script records its folder, its arguments one per line and
    // whether anything could be read from its input.
    const auto script = WriteScript(bin / "fake-povray",
                                    "pwd > args.txt\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n"
                                    "if read line; then echo input >> args.txt; fi\n"
                                    "echo 'to the log' >&2\n"
                                    "exit 0\n");
    // Each argument would betray a shell on the way: the first would create the file pwned, the
    // blank would split the second, the quotes would break the line, and the last would end it
    // with status 3.
    const std::vector<std::string> command = {script.string(), "+I$(touch pwned)", "a b", "'\"", ";exit 3"};
    const RenderRun run = RunRenderCommand(command, work.path());
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.Succeeded());
    // The folder is made canonical because the temporary folder may be reached through a link
    // while pwd prints the real path. No line "input" is expected either: the script's read must
    // meet the end of its input at once, not wait for a terminal.
    EXPECT_EQ(ReadFile(work / "args.txt"),
              std::filesystem::canonical(work.path()).string() + "\n+I$(touch pwned)\na b\n'\"\n;exit 3\n");
    EXPECT_FALSE(std::filesystem::exists(work / "pwned"));
    EXPECT_EQ(ReadFile(work / std::string(kRenderLogName)), "to the log\n");
}

TEST(RunRenderCommand, TakesThePictureFromStandardOutputAndKeepsPovRaysFilesInTheFolder) {
    TempFolder bin;
    TempFolder work;
    // POV-Ray's temporary files go where POV_TEMP_DIR says, whatever the
    // caller's environment says.
    const ScopedVariable elsewhere(std::string(kPovrayTemporaryVariable), "/tmp");
    // Records what the script itself finds in its environment: the variable's value, and how often
    // the variable occurs.
    const auto script = WriteScript(bin / "fake-povray",
                                    "printf 'the picture'\n"
                                    "echo \"$POV_TEMP_DIR\" > temporary.txt\n"
                                    "env | grep -c '^POV_TEMP_DIR=' > count.txt\n"
                                    "echo 'to the log' >&2\n");
    const RenderRun run = RunRenderCommand({script.string()}, work.path());
    EXPECT_TRUE(run.Succeeded()) << run.errorText;
    EXPECT_EQ(ReadFile(work / std::string(kPictureFileName)), "the picture");
    EXPECT_EQ(ReadFile(work / "temporary.txt"), std::filesystem::absolute(work.path()).string() + "\n");
    // A second entry of the same name would leave it to the program which of the two counts, so
    // the caller's value must be replaced and not merely joined by another.
    EXPECT_EQ(ReadFile(work / "count.txt"), "1\n");
    EXPECT_EQ(ReadFile(work / std::string(kRenderLogName)), "to the log\n");

    // Nothing printed is no picture: no empty file is left to be taken for one.
    const auto silent = WriteScript(bin / "silent-povray", "exit 0\n");
    // Run in the same folder, where the first run's picture still lies, so the next check also
    // shows that an old picture does not survive a run that prints none. At this level exit status
    // 0 is success; RenderDomePicture is what turns a missing picture into a failure.
    EXPECT_TRUE(RunRenderCommand({silent.string()}, work.path()).Succeeded());
    EXPECT_FALSE(std::filesystem::exists(work / std::string(kPictureFileName)));
}

TEST(RunRenderCommand, ReportsTheExitStatusAndTheLastErrors) {
    TempFolder bin;
    TempFolder work;
    const auto script =
        WriteScript(bin / "failing",
                    "echo 'Parsing...'\n"
                    "echo \"File 'cupolith_scene.pov' line 4: Parse Error: Cannot open include file\" >&2\n"
                    "echo 'Fatal error in parser: Cannot parse input.' >&2\n"
                    "echo 'Render failed' >&2\n"
                    "exit 1\n");
    const RenderRun run = RunRenderCommand({script.string()}, work.path());
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_FALSE(run.Succeeded());
    // "Parsing..." went to standard output, so it is not among the errors. The three lines from
    // standard error come back joined by line breaks, without one at the end.
    EXPECT_EQ(run.errorText,
              "File 'cupolith_scene.pov' line 4: Parse Error: Cannot open include file\n"
              "Fatal error in parser: Cannot parse input.\nRender failed");

    const auto killed = WriteScript(bin / "killed", "kill -9 $$\n");
    // A program ended by a signal is reported as a shell would do it: 128 plus the signal's
    // number, here 137.
    EXPECT_EQ(RunRenderCommand({killed.string()}, work.path()).exitStatus, 128 + 9);
}

TEST(RunRenderCommand, SaysWhyAProgramDidNotStart) {
    TempFolder work;
    const RenderRun run = RunRenderCommand({(work / "no-such-povray").string()}, work.path());
    // Tells a program that could not be run from one that ran and failed, for which started is
    // true and exitStatus says more.
    EXPECT_FALSE(run.started);
    EXPECT_FALSE(run.Succeeded());
    EXPECT_NE(run.errorText.find("no-such-povray"), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find("No such file"), std::string::npos) << run.errorText;
}

TEST(LastErrorLines, PicksTheErrorsOrElseTheEnd) {
    // POV-Ray's progress comes as one long line of \r-separated counts.
    const std::string progress = "Rendered 1024 of 76800 pixels (1%)\rRendered 2048 of 76800 pixels (2%)\r\n";
    // Everything from the first error line on is kept, so the indented second line of the message
    // stays with it, while the options and the progress before it are dropped.
    EXPECT_EQ(LastErrorLines("Parser Options\n" + progress +
                             "File 'a.pov' line 1: Parse Error: No matching } in 'pigment', undeclared\n"
                             " identifier 'colr' found instead\n"
                             "Fatal error in parser: Cannot parse input.\nRender failed\n"),
              "File 'a.pov' line 1: Parse Error: No matching } in 'pigment', undeclared\n"
              " identifier 'colr' found instead\nFatal error in parser: Cannot parse input.\nRender failed");
    // With no error in the text the last four lines are taken. Blank lines and progress do not use
    // up a place, so of the five lines just "one" is lost.
    EXPECT_EQ(LastErrorLines("one\ntwo\n\nthree\nfour\nfive\n" + progress), "two\nthree\nfour\nfive");
    EXPECT_EQ(LastErrorLines(""), "");
}

// The warning is left out as well: the result starts at the first line that reports an error, not
// at the first that names a file.
TEST(LastErrorLines, PassesOverPovRaysBanner) {
    // Its banner lists a "Fatal Stream", which is no error.
    EXPECT_EQ(LastErrorLines("Persistence of Vision(tm) Ray Tracer Version 3.7.0.10\n"
                             "  Debug Stream to console.........On \n"
                             "  Fatal Stream to console.........On \n"
                             "==== [Parsing...] ==========================\n"
                             "File 'a.pov' line 3: Parse Warning: Pigment type unspecified\n"
                             "File 'a.pov' line 3: Parse Error: No matching } in 'pigment'\n"
                             "Fatal error in parser: Cannot parse input.\n"
                             "Render failed\n"),
              "File 'a.pov' line 3: Parse Error: No matching } in 'pigment'\n"
              "Fatal error in parser: Cannot parse input.\nRender failed");
    // With no real error the end of the log is shown as it stands, the banner's line included.
    // "Render failed" does not count as an error line of its own, or the result would begin there.
    EXPECT_EQ(LastErrorLines("  Fatal Stream to console.........On \nRender failed\n"),
              "  Fatal Stream to console.........On \nRender failed");
}

TEST(RenderedPercent, ReadsTheLastCount) {
    EXPECT_EQ(RenderedPercent("Rendered 1024 of 76800 pixels (1%)\rRendered 38400 of 76800 pixels (50%)\r"), 50);
    EXPECT_EQ(RenderedPercent("Rendered 76800 of 76800 pixels (100%)\n"), 100);
    // Worked out from the two counts, as no percentage is printed here. The last line's total of 0
    // cannot be divided by, so the one before it gives 5 of 10, or 50.
    EXPECT_EQ(RenderedPercent("Rendered 5 of 10 pixels\rRendered 7 of 0 pixels\r"), 50);  // no total: passed over
    EXPECT_FALSE(RenderedPercent("Parsing 10K tokens\n"));
    EXPECT_FALSE(RenderedPercent("Rendered 1024 of"));  // cut short
    EXPECT_FALSE(RenderedPercent(""));
}

TEST(PngSize, ReadsTheHeaderOfAPngFile) {
    // The signature, the IHDR chunk's length and name, width and height.
    const std::string png32x24("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x20\0\0\0\x18\x08\x02\0\0\0\0\0\0\0", 33);
    // The string is built with its length, 33, because it holds zero bytes: 8 for the signature
    // and 25 for the IHDR chunk with its checksum. The checksum is all zeros and the size is still
    // expected, so it is not verified.
    const auto size = PngSize(png32x24);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 32);
    EXPECT_EQ(size->height, 24);
    // In turn: no PNG at all, one byte too few, a wrong first byte, another chunk name in bytes 12
    // to 15, and nothing.
    for (const std::string& bad : {std::string("garbage\n"), png32x24.substr(0, 32), "x" + png32x24.substr(1),
                                   png32x24.substr(0, 12) + "IDAT" + png32x24.substr(16), std::string()}) {
        EXPECT_FALSE(PngSize(bad)) << bad;
    }
    std::string empty = png32x24;
    // The width takes bytes 16 to 19 with the highest first, so clearing the last one turns 32
    // into 0.
    empty[19] = 0;  // a width of 0
    EXPECT_FALSE(PngSize(empty));
}

TEST(RunRenderCommand, TellsItsProgressAndStopsItsWholeProcessGroup) {
    TempFolder bin;
    TempFolder work;
    // The stand-in reports half the pixels, starts a child of its own and
    // waits for it: a stop must end both.
    const auto script = WriteScript(bin / "slow",
                                    "printf 'Rendered 50 of 100 pixels (50%%)\\r' >&2\n"
                                    "sleep 30 &\n"
                                    "echo $! > sleep.pid\n"
                                    "wait\n");
    std::vector<std::pair<RenderStage, int>> told;
    RenderWatch watch;
    watch.progress = [&](RenderStage stage, int percent) { told.emplace_back(stage, percent); };
    // Stops once the count is in and the child runs.
    watch.stop = [&] { return !told.empty() && told.back().second == 50 && !ReadFile(work / "sleep.pid").empty(); };
    // The script waits for a child that sleeps 30 seconds, so the run is ended by watch.stop,
    // which holds back until both the count and the child's number are there.
    const RenderRun run = RunRenderCommand({script.string()}, work.path(), watch);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.stopped);
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(run.exitStatus, 128 + SIGKILL);
    ASSERT_FALSE(told.empty());
    // Parsing is told first, with -1 because no pixel count has been read yet.
    EXPECT_EQ(told.front(), std::make_pair(RenderStage::Parsing, -1));
    EXPECT_EQ(told.back(), std::make_pair(RenderStage::Rendering, 50));
    const pid_t sleeper = std::stoi(ReadFile(work / "sleep.pid"));
    // The child was killed with its parent; it is gone once init reaps it.
    bool ended = false;
    // Looks for about 5 seconds at most, well under the child's 30, so a sleep that simply ran out
    // cannot pass for one that was killed.
    for (int tick = 0; tick < 500 && !ended; ++tick) {
        const std::string stat = ReadFile("/proc/" + std::to_string(sleeper) + "/stat");
        // An empty text means that the process is gone. The state follows the name in brackets,
        // and Z is a process that has ended but has not been reaped, which counts as ended too.
        ended = stat.empty() || stat.find(") Z") != std::string::npos;
        if (!ended) {
            ::usleep(10000);
        }
    }
    EXPECT_TRUE(ended) << "the stand-in's child outlived the stop";
}

TEST(RenderFailureText, SaysWhatHappenedInOneWording) {
    RenderRun notStarted;
    notStarted.errorText = "Cannot start \"/x\": No such file or directory";
    // A run that never started has no exit status to tell, so its error text is passed on
    // unchanged.
    EXPECT_EQ(RenderFailureText(notStarted), notStarted.errorText);
    RenderRun failed;
    failed.started = true;
    failed.exitStatus = 3;
    // Without an error text the sentence ends at the status; with one, a colon and the text on a
    // new line follow.
    EXPECT_EQ(RenderFailureText(failed), "POV-Ray made no picture (exit status 3)");
    failed.errorText = "Parse Error: x";
    EXPECT_EQ(RenderFailureText(failed), "POV-Ray made no picture (exit status 3):\nParse Error: x");
    RenderRun noPicture;
    noPicture.started = true;
    noPicture.exitStatus = 0;
    // Exit status 0 with noPicture set gets a sentence of its own, as naming a status of 0 would
    // explain nothing.
    noPicture.noPicture = true;
    noPicture.errorText = kNoPictureText;
    EXPECT_EQ(RenderFailureText(noPicture), "POV-Ray finished but wrote no picture");
}
