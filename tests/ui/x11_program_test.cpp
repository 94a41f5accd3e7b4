// The built program in a real X server, driven from the keyboard as a
// user would: Enter generates, Shift+Tab reaches Save, Space opens the
// chooser, a typed path and Enter save the dome.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/other_process.h"
#include "tests/ui/x_server.h"

using namespace cupolith;

using namespace std::chrono_literals;

namespace {

// Sanitizer builds start and write several times slower.
constexpr auto kWindowTimeout = 60s;
constexpr auto kFileTimeout = 60s;

// An empty result means a missing file, an unreadable one or an empty one alike. Tests that
// compare two results first assert that the expected one is not empty, or two missing files would
// pass as equal.
QByteArray Contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Each test gets its own X server, folders and program process. Members are destroyed in reverse
// order, so the process object goes before the folders it uses and the server goes last.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so the tests may take a running program
        // and a valid m_window for granted. TearDown still runs.
        ASSERT_TRUE(m_server.Running()) << m_server.Failure().toStdString();
        ASSERT_TRUE(m_folder.isValid());
        m_program.setProgram(QStringLiteral(CUPOLITH_PROGRAM));
        // Arguments() runs before the start and may create files the program is to open, as
        // ProgramWithFile does.
        m_program.setArguments(Arguments());
        // The tests look here for files the program writes without a folder of their own, such as
        // Dome.INC.
        m_program.setWorkingDirectory(m_folder.path());
        // The program's settings go to a folder of the test's own.
        QProcessEnvironment environment = m_server.Environment();
        environment.insert("XDG_CONFIG_HOME", m_settings.path());
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start();
        ASSERT_TRUE(m_program.waitForStarted(10000));
        const auto window = m_server.WaitForWindow(WindowName(), kWindowTimeout);
        ASSERT_TRUE(window) << "the window did not appear";
        m_window = *window;
        // No window manager runs: give the window the keyboard directly.
        ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", m_window}));
    }

    virtual QStringList Arguments() { return {}; }
    // The title the window opens with, as a pattern for xdotool.
    virtual QString WindowName() { return QStringLiteral("Cupolith"); }

    void TearDown() override {
        // Tests that end with Escape or Discard have nothing left to stop here. Others, such as
        // OpensTheFileAndGeneratesBesideIt, leave the program running with its confirmation box
        // open.
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
    }

    // The keys go to whichever window has the focus, not to m_window, so a test focuses the right
    // window first. True means that xdotool succeeded, not that the keys had an effect.
    bool Keys(const QStringList& keys) {
        QStringList arguments = {"key", "--delay", "50"};
        arguments += keys;
        return m_server.Xdotool(arguments).has_value();
    }

    // Escape ends the program without a question.
    void ExpectEndsOnEscape() {
        // With no window manager, nothing else can be relied on to hand the focus back after a box
        // or chooser has closed.
        ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", m_window}));
        ASSERT_TRUE(Keys({"Escape"}));
        ASSERT_TRUE(m_program.waitForFinished(30000)) << "the program did not end on Escape";
        // A crash also finishes the process, and the exit code means something only after a normal
        // exit.
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    XServer m_server;
    QTemporaryDir m_folder;
    QTemporaryDir m_settings;
    QProcess m_program;
    QString m_window;
};

// What cupolith-cli writes for the defaults, in a folder of its own.
QByteArray CommandLineDefaultDome() {
    QTemporaryDir folder;
    QProcess cli;
    cli.setWorkingDirectory(folder.path());
    cli.start(QStringLiteral(CUPOLITH_CLI), QStringList{});
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0) return {};
    // Read before the temporary folder is removed on return.
    return Contents(QDir(folder.path()).filePath("Dome.INC"));
}

TEST_F(Program, EnterWritesTheSameDomeAsTheCommandLine) {
    ASSERT_TRUE(Keys({"Return"}));
    const QString path = QDir(m_folder.path()).filePath("Dome.INC");
    // Existence only shows that writing has begun; the contents are compared after the
    // confirmation box has appeared.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(path); }, kFileTimeout)) << "no Dome.INC";
    // The box "Dome Created" confirms it; the file is complete by then.
    const auto box = m_server.WaitForWindow(QStringLiteral("Enjoy"), kWindowTimeout);
    ASSERT_TRUE(box) << "no confirmation";
    const QByteArray expected = CommandLineDefaultDome();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Contents(path), expected);
    ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", *box}));
    ASSERT_TRUE(Keys({"Return"}));
    // The inner search gets no time of its own, so the outer wait sets the pace and gives the box
    // 10 seconds to go.
    ASSERT_TRUE(WaitUntil([&] { return !m_server.WaitForWindow(QStringLiteral("Enjoy"), 0ms); }, 10s));
    // Return closed the box alone and must not have ended the program.
    EXPECT_EQ(m_program.state(), QProcess::Running);
    ExpectEndsOnEscape();
}

TEST_F(Program, UnsavedValuesAskBeforeTheProgramEnds) {
    // Tab reaches Sides with its text selected; the title marks the change.
    ASSERT_TRUE(Keys({"Tab", "7"}));
    // WaitForWindow takes a regular expression, so the asterisk in the title is escaped to stand
    // for itself.
    ASSERT_TRUE(m_server.WaitForWindow(QStringLiteral("Cupolith\\*"), kWindowTimeout)) << "no mark in the title";
    ASSERT_TRUE(Keys({"Escape"}));
    // The main window is now titled "Cupolith*". The pattern is matched against whole titles, so
    // plain "Cupolith" finds only the question box, and its absence below means that the box has
    // closed.
    auto question = m_server.WaitForWindow(QStringLiteral("Cupolith"), kWindowTimeout);
    ASSERT_TRUE(question) << "no question";
    ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", *question}));
    // Escape there cancels: the window stays with its values.
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(WaitUntil([&] { return !m_server.WaitForWindow(QStringLiteral("Cupolith"), 0ms); }, 10s));
    EXPECT_EQ(m_program.state(), QProcess::Running);
    // The second round shows that cancelling kept the change: Escape has to raise the question
    // again.
    ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", m_window}));
    ASSERT_TRUE(Keys({"Escape"}));
    question = m_server.WaitForWindow(QStringLiteral("Cupolith"), kWindowTimeout);
    ASSERT_TRUE(question) << "no question the second time";
    ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", *question}));
    ASSERT_TRUE(Keys({"alt+d"}));
    ASSERT_TRUE(m_program.waitForFinished(30000)) << "Discard did not end the program";
    EXPECT_EQ(m_program.exitCode(), 0);
}

TEST_F(Program, SaveFromTheKeyboard) {
    // Shift+Tab from the first control wraps to Save, the template's last control.
    ASSERT_TRUE(Keys({"shift+Tab", "space"}));
    const auto chooser = m_server.WaitForWindow(QStringLiteral("Save As"), kWindowTimeout);
    ASSERT_TRUE(chooser) << "no chooser";
    const QString typed = QDir(m_folder.path()).filePath("keyboard");
    ASSERT_TRUE(m_server.Xdotool({"type", "--delay", "20", typed}));
    ASSERT_TRUE(Keys({"Return"}));
    // The typed path has no extension, so finding keyboard.DOM also shows that the program added
    // it.
    const QString path = typed + ".DOM";
    // Waiting for the full size rather than for existence keeps the next check from reading a
    // half-written file.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path).size() == 137; }, kFileTimeout)) << "no " << path.toStdString();
    EXPECT_EQ(Contents(path).left(2).toHex(), "0a04");
    ASSERT_TRUE(WaitUntil([&] { return !m_server.WaitForWindow(QStringLiteral("Save As"), 0ms); }, 10s));
    ExpectEndsOnEscape();
}

// `cupolith FILE.DOM`, from another folder: the window opens with the
// file's values and Generate writes beside it, as after Load.
class ProgramWithFile : public Program {
protected:
    // Called once from SetUp, before the program starts, to write the dome file with the
    // command-line tool. The check is an EXPECT because gtest's ASSERT macros need a function
    // returning void; after a failure SetUp still goes on.
    QStringList Arguments() override {
        m_domeFolder = std::make_unique<QTemporaryDir>();
        m_dome = QDir(m_domeFolder->path()).filePath("Kremlin.DOM");
        QProcess cli;
        cli.start(QStringLiteral(CUPOLITH_CLI),
                  {"--preset", "Moscow", "--name", "Kremlin", "--sides", "11", "--no-include", "--save", m_dome});
        EXPECT_TRUE(cli.waitForFinished(120000) && cli.exitCode() == 0);
        return {m_dome};
    }
    // The title names the file the window opened.
    QString WindowName() override { return QStringLiteral("Kremlin.DOM - Cupolith"); }
    // Created in Arguments() and kept as a member so the file outlives SetUp: the test body loads
    // m_dome again with the command-line tool.
    std::unique_ptr<QTemporaryDir> m_domeFolder;
    QString m_dome;
};

TEST_F(ProgramWithFile, OpensTheFileAndGeneratesBesideIt) {
    ASSERT_TRUE(Keys({"Return"}));
    const QString path = QDir(m_domeFolder->path()).filePath("Kremlin.INC");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(path); }, kFileTimeout)) << "no Kremlin.INC";
    ASSERT_TRUE(m_server.WaitForWindow(QStringLiteral("Enjoy"), kWindowTimeout)) << "no confirmation";
    // The expected bytes come from loading the same file with the command-line tool in a separate
    // folder, which keeps its Kremlin.INC apart from the window's.
    QTemporaryDir folder;
    QProcess cli;
    cli.setWorkingDirectory(folder.path());
    cli.start(QStringLiteral(CUPOLITH_CLI), {"--load", m_dome});
    ASSERT_TRUE(cli.waitForFinished(120000) && cli.exitCode() == 0);
    const QByteArray expected = Contents(QDir(folder.path()).filePath("Kremlin.INC"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Contents(path), expected);
    // The program ran in m_folder, so a file there would mean that the output followed the current
    // folder instead of the opened file.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_folder.path()).filePath("Kremlin.INC")));
}

// `cupolith sub/Kremlin.DOM`: a relative path with a folder in it, from the
// folder the program starts in.
class ProgramWithRelativeFile : public Program {
protected:
    QStringList Arguments() override {
        QDir(m_folder.path()).mkdir("sub");
        QProcess cli;
        cli.start(QStringLiteral(CUPOLITH_CLI), {"--preset", "Moscow", "--name", "Kremlin", "--no-include", "--save",
                                                 QDir(m_folder.path()).filePath("sub/Kremlin.DOM")});
        EXPECT_TRUE(cli.waitForFinished(120000) && cli.exitCode() == 0);
        return {"sub/Kremlin.DOM"};
    }
    QString WindowName() override { return QStringLiteral("Kremlin.DOM - Cupolith"); }
};

TEST_F(ProgramWithRelativeFile, OpensItAndGeneratesBesideIt) {
    ASSERT_TRUE(Keys({"Return"}));
    const QString path = QDir(m_folder.path()).filePath("sub/Kremlin.INC");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(path); }, kFileTimeout)) << "no sub/Kremlin.INC";
    ASSERT_TRUE(m_server.WaitForWindow(QStringLiteral("Enjoy"), kWindowTimeout)) << "no confirmation";
}

// --help and --version answer on the terminal, with no display to open.
TEST(ProgramCommandLine, AnswersHelpAndVersionWithoutADisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since an inherited value such as offscreen would let the program
    // start without a display and hide a dependence on one.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(variable);
    struct Case {
        QStringList arguments;
        QByteArray output;
    };
    // Each output is a fragment to be found in standard output, not the whole text. The last case
    // names a file this test never creates: help must be answered without opening it.
    const Case cases[] = {
        {{"--version"}, "Cupolith " CUPOLITH_VERSION "\n"},
        {{"-v"}, "Cupolith " CUPOLITH_VERSION "\n"},
        {{"--help"}, "[FILE.DOM]"},
        {{"-h", "Some.DOM"}, "a parameter file to open"},
    };
    for (const Case& c : cases) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CUPOLITH_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().contains(c.output)) << c.arguments.join(' ').toStdString();
    }
}

// Without a display the window says so in one line, rather than letting
// Qt abort; --help still answers (above).
TEST(ProgramCommandLine, SaysWithoutADisplayThatItNeedsOne) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(variable);
    for (const QStringList& arguments : {QStringList{}, QStringList{"Some.DOM"}}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CUPOLITH_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray said = program.readAllStandardError();
        EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("needs a display")) << said.toStdString();
        EXPECT_TRUE(said.contains("cupolith-cli")) << said.toStdString();
    }
}

TEST(ProgramCommandLine, RefusesAnUnknownOptionAndSeveralFiles) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the offscreen platform a missing display cannot cause the failure, so exit code 1
    // together with the message points to the arguments.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const std::pair<QStringList, QByteArray> cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"One.DOM", "Two.DOM"}, "give one parameter file to open, not several"},
    };
    for (const auto& [arguments, message] : cases) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CUPOLITH_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(program.readAllStandardError().contains(message)) << arguments.join(' ').toStdString();
    }
}

// The window killed outright (SIGKILL) in the middle of a render: POV-Ray
// (a stand-in that sleeps as itself) dies with it, and the next render
// removes the folder it left.
class ProgramRendering : public Program {
protected:
    ProgramRendering() : m_oldTemporary(qgetenv("TMPDIR")), m_oldPovray(qgetenv("CUPOLITH_POVRAY")) {
        const QString povray = QDir(m_bin.path()).filePath("povray");
        QFile script(povray);
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\necho $$ > povray.pid.new && mv povray.pid.new povray.pid\nexec sleep 60\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The program started by SetUp inherits both.
        qputenv("TMPDIR", m_temporary.path().toLocal8Bit());
        qputenv("CUPOLITH_POVRAY", povray.toLocal8Bit());
    }
    ~ProgramRendering() override {
        Restore("TMPDIR", m_oldTemporary);
        Restore("CUPOLITH_POVRAY", m_oldPovray);
    }

    static void Restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QStringList RenderFolders() const {
        return QDir(m_temporary.path()).entryList({"cupolith-render-*"}, QDir::Dirs | QDir::Hidden);
    }

    // The process id the stand-in POV-Ray writes into its render folder
    // once it runs; 0 when it never does.
    int StartedPovray() const {
        QString started;
        WaitUntil(
            [&] {
                for (const QString& folder : RenderFolders())
                    started =
                        QString::fromLatin1(Contents(m_temporary.path() + "/" + folder + "/povray.pid")).trimmed();
                return !started.isEmpty();
            },
            kFileTimeout);
        return started.toInt();
    }

    QTemporaryDir m_bin;
    QTemporaryDir m_temporary;
    QByteArray m_oldTemporary;
    QByteArray m_oldPovray;
};

TEST_F(ProgramRendering, KillNineLeavesNoPovRayAndTheNextRenderRemovesItsFolder) {
    ASSERT_TRUE(Keys({"alt+r"}));
    const int started = StartedPovray();
    ASSERT_GT(started, 0) << "the render never started POV-Ray";
    OtherProcess povray(started);
    m_program.kill();
    ASSERT_TRUE(m_program.waitForFinished(30000));
    // A bound far above what a kill takes to land, not a timing.
    EXPECT_TRUE(povray.EndsWithin(std::chrono::seconds(20))) << "POV-Ray outlived the window";
    ASSERT_EQ(RenderFolders().size(), 1);

    // Any render comes next: this POV-Ray makes no picture.
    QProcess cli;
    cli.setWorkingDirectory(m_folder.path());
    cli.start(QStringLiteral(CUPOLITH_CLI), {"--no-include", "--render", "x.png", "--povray", "/bin/true"});
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_TRUE(RenderFolders().isEmpty()) << "the killed window's render folder is still there";
}

// Escape while POV-Ray works stops it, and the window stays; the next
// Escape ends the program as ever.
TEST_F(ProgramRendering, EscapeStopsTheRenderAndNothingElse) {
    ASSERT_TRUE(Keys({"alt+r"}));
    const int started = StartedPovray();
    ASSERT_GT(started, 0) << "the render never started POV-Ray";
    OtherProcess povray(started);
    ASSERT_TRUE(Keys({"Escape"}));
    // A bound far above what a stop takes, not a timing.
    EXPECT_TRUE(povray.EndsWithin(std::chrono::seconds(20))) << "Escape did not stop POV-Ray";
    EXPECT_EQ(m_program.state(), QProcess::Running) << "Escape ended the program";
    ExpectEndsOnEscape();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // This process shows no widgets itself, only child processes do, so a core application is
    // enough and needs no display.
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
