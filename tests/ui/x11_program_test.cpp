// The built program in a real X server, driven from the keyboard as a
// user would: Enter generates, Shift+Tab reaches Save, Space opens the
// chooser, a typed path and Enter save the dome.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/ui/x_server.h"

using namespace cupolith;

using namespace std::chrono_literals;

namespace {

// Sanitizer builds start and write several times slower.
constexpr auto kWindowTimeout = 60s;
constexpr auto kFileTimeout = 60s;

QByteArray Contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Running()) << m_server.Failure().toStdString();
        ASSERT_TRUE(m_folder.isValid());
        m_program.setProgram(QStringLiteral(CUPOLITH_PROGRAM));
        m_program.setWorkingDirectory(m_folder.path());
        m_program.setProcessEnvironment(m_server.Environment());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start();
        ASSERT_TRUE(m_program.waitForStarted(10000));
        const auto window = m_server.WaitForWindow(QStringLiteral("Cupolith"), kWindowTimeout);
        ASSERT_TRUE(window) << "the window did not appear";
        m_window = *window;
        // No window manager runs: give the window the keyboard directly.
        ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", m_window}));
    }

    void TearDown() override {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
    }

    bool Keys(const QStringList& keys) {
        QStringList arguments = {"key", "--delay", "50"};
        arguments += keys;
        return m_server.Xdotool(arguments).has_value();
    }

    // Escape ends the program without a question.
    void ExpectEndsOnEscape() {
        ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", m_window}));
        ASSERT_TRUE(Keys({"Escape"}));
        ASSERT_TRUE(m_program.waitForFinished(30000)) << "the program did not end on Escape";
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0);
    }

    XServer m_server;
    QTemporaryDir m_folder;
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
    return Contents(QDir(folder.path()).filePath("Dome.INC"));
}

TEST_F(Program, EnterWritesTheSameDomeAsTheCommandLine) {
    ASSERT_TRUE(Keys({"Return"}));
    const QString path = QDir(m_folder.path()).filePath("Dome.INC");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(path); }, kFileTimeout)) << "no Dome.INC";
    // The box "Dome Created" confirms it; the file is complete by then.
    const auto box = m_server.WaitForWindow(QStringLiteral("Enjoy"), kWindowTimeout);
    ASSERT_TRUE(box) << "no confirmation";
    const QByteArray expected = CommandLineDefaultDome();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Contents(path), expected);
    ASSERT_TRUE(m_server.Xdotool({"windowfocus", "--sync", *box}));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitUntil([&] { return !m_server.WaitForWindow(QStringLiteral("Enjoy"), 0ms); }, 10s));
    EXPECT_EQ(m_program.state(), QProcess::Running);
    ExpectEndsOnEscape();
}

TEST_F(Program, SaveFromTheKeyboard) {
    // Shift+Tab from the first control wraps to Save, the template's last control.
    ASSERT_TRUE(Keys({"shift+Tab", "space"}));
    const auto chooser = m_server.WaitForWindow(QStringLiteral("Save As"), kWindowTimeout);
    ASSERT_TRUE(chooser) << "no chooser";
    const QString typed = QDir(m_folder.path()).filePath("keyboard");
    ASSERT_TRUE(m_server.Xdotool({"type", "--delay", "20", typed}));
    ASSERT_TRUE(Keys({"Return"}));
    const QString path = typed + ".DOM";
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path).size() == 137; }, kFileTimeout)) << "no " << path.toStdString();
    EXPECT_EQ(Contents(path).left(2).toHex(), "0a04");
    ASSERT_TRUE(WaitUntil([&] { return !m_server.WaitForWindow(QStringLiteral("Save As"), 0ms); }, 10s));
    ExpectEndsOnEscape();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
