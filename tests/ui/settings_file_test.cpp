// The user's settings file as the window reads and writes it: taken only
// from a regular file, with its lists and sizes held within bounds, and
// replaced as every file the program writes is, so that a link stays a
// link and a device, a FIFO or a link to one is left as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <atomic>
#include <thread>

#include "params/dome_file.h"
#include "tests/ui/window_fixture.h"
#include "ui/app_settings.h"
#include "ui/face_format_choice.h"
#include "ui/file_paths.h"

using namespace cupolith;

namespace {

class SettingsFile : public WindowTest {
protected:
    void TearDown() override {
        m_dialog.reset();
        // The next test's fixture clears the settings through this path.
        ::unlink(Path().c_str());
        WindowTest::TearDown();
    }

    static std::filesystem::path Path() { return AppSettings::FilePath(); }

    // The settings file made by hand, as another program or a damaged disk
    // could leave it.
    static void WriteSettings(const QByteArray& text) {
        ::unlink(Path().c_str());
        QDir().mkpath(FromPath(Path().parent_path()));
        QFile file(FromPath(Path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // What the file holds under `key`, read from a copy of its own, so that
    // no settings object of the test's remembers it.
    QVariant Kept(const QString& key) {
        const QString copy = m_copies.filePath(QStringLiteral("kept-%1.conf").arg(++m_copied));
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(FromPath(Path()), copy));
        return QSettings(copy, QSettings::IniFormat).value(key);
    }

    void Reopen() {
        m_dialog.reset();
        OpenWindow();
    }

    QStringList RecentMenuTexts() {
        QMenu menu;
        Dialog().FillContextMenu(menu);
        QStringList texts;
        for (const QAction* action : menu.findChild<QMenu*>("menuRecent")->actions()) texts << action->text();
        return texts;
    }

    // A change the window keeps at once: the Format choice.
    void ChangeASetting() {
        auto* union_ = Find<QRadioButton>(FaceFormatButtonName(FaceFormat::Union));
        auto* obj = Find<QRadioButton>(FaceFormatButtonName(FaceFormat::Obj));
        Click(union_->isChecked() ? obj : union_);
    }

    // A FIFO in the settings file's place, with no window open.
    void MakeFifo() {
        m_dialog.reset();
        ::unlink(Path().c_str());
        QDir().mkpath(FromPath(Path().parent_path()));
        ASSERT_EQ(::mkfifo(Path().c_str(), 0644), 0) << std::strerror(errno);
    }

    // A parameter file of the defaults in the test's folder.
    QString WriteDome(const QString& fileName) {
        const QString path = FolderPath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(CDomeShape(), "")));
        return path;
    }

    QTemporaryDir m_copies;
    int m_copied = 0;
};

TEST_F(SettingsFile, TenThousandRecentFilesAreEight) {
    QByteArray list = "[files]\nrecent=";
    for (int i = 0; i < 10000; ++i) list += (i ? ", " : "") + FolderPath("Dome%1.DOM").arg(i).toUtf8();
    WriteSettings(list + "\n");
    Reopen();
    const QStringList shown = RecentMenuTexts();
    ASSERT_EQ(shown.size(), AppSettings::kRecentFiles);
    EXPECT_EQ(shown.front(), "&1 Dome0.DOM");
    EXPECT_EQ(shown.back(), "&8 Dome7.DOM");
    // Written back with the next file opened: eight again.
    const QString path = WriteDome("New.DOM");
    Dialog().OpenFile(path);
    const QStringList kept = Kept(QStringLiteral("files/recent")).toStringList();
    ASSERT_EQ(kept.size(), AppSettings::kRecentFiles);
    EXPECT_EQ(kept.front(), path);
    EXPECT_EQ(kept.back(), FolderPath("Dome6.DOM"));
}

TEST_F(SettingsFile, AKeptSizeLargerThanTheScreenIsCutToIt) {
    WriteSettings("[window]\nsize=@Size(100000 100000)\n");
    Reopen();
    const QSize room = Dialog().screen()->availableGeometry().size();
    EXPECT_LE(Dialog().width(), qMax(room.width(), Dialog().minimumWidth()));
    EXPECT_LE(Dialog().height(), qMax(room.height(), Dialog().minimumHeight()));
    // A size that fits is taken as it is; one below the template is not.
    const QSize fits = Dialog().minimumSize() + QSize(10, 10);
    WriteSettings(QStringLiteral("[window]\nsize=@Size(%1 %2)\n").arg(fits.width()).arg(fits.height()).toUtf8());
    Reopen();
    EXPECT_EQ(Dialog().size(), fits);
    WriteSettings("[window]\nsize=@Size(10 10)\n");
    Reopen();
    EXPECT_EQ(Dialog().size(), Dialog().minimumSize());
}

TEST_F(SettingsFile, AnAmpersandInAFileNameIsShownAsOne) {
    const QString path = WriteDome("Tom & Jerry.DOM");
    Dialog().OpenFile(path);
    EXPECT_EQ(RecentMenuTexts(), QStringList{"&1 Tom && Jerry.DOM"});
}

// A FIFO in the settings file's place is not opened at all: the window
// would wait at its start for a writer that never comes.
TEST_F(SettingsFile, AFifoIsNotRead) {
    MakeFifo();
    // A writer that waits for a reader: the window, should it open the file.
    std::atomic<bool> released = false;
    std::atomic<bool> openedByTheWindow = false;
    std::thread writer([&] {
        const int fd = ::open(Path().c_str(), O_WRONLY | O_CLOEXEC);
        if (!released) openedByTheWindow = true;
        if (fd >= 0) ::close(fd);
    });
    OpenWindow();
    released = true;
    const int reader = ::open(Path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) ::close(reader);
    EXPECT_FALSE(openedByTheWindow);
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Union);  // a first run's
}

// Nor is it written: the window says once that the settings are not kept.
TEST_F(SettingsFile, AFifoIsNotWritten) {
    MakeFifo();
    OpenWindow();
    ChangeASetting();
    ChangeASetting();
    Dialog().reject();
    struct stat status {};
    ASSERT_EQ(::lstat(Path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"The settings could not be saved."});
}

// A device node of the test's own (the null device's numbers) in the file's
// place, and a link to one: refused, told once, left as they were.
TEST_F(SettingsFile, ADeviceOrALinkToOneIsLeftAlone) {
    QTemporaryDir nodes;
    const std::string device = nodes.filePath("device").toStdString();
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        ASSERT_EQ(::mkfifo(device.c_str(), 0666), 0) << std::strerror(errno);  // no devices may be made here
    }
    struct stat made {};
    ASSERT_EQ(::stat(device.c_str(), &made), 0);
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a device" : "a device");
        m_dialog.reset();
        ::unlink(Path().c_str());
        QDir().mkpath(FromPath(Path().parent_path()));
        if (link)
            ASSERT_EQ(::symlink(device.c_str(), Path().c_str()), 0);
        else
            ASSERT_EQ(::mknod(Path().c_str(), made.st_mode, made.st_rdev), 0) << std::strerror(errno);
        m_prompts.shown.clear();
        OpenWindow();
        ChangeASetting();
        ChangeASetting();
        Dialog().resize(Dialog().size() + QSize(5, 5));
        Dialog().reject();
        EXPECT_EQ(m_prompts.Texts(), QStringList{"The settings could not be saved."});
        struct stat now {};
        ASSERT_EQ(::lstat(Path().c_str(), &now), 0);
        EXPECT_EQ(S_ISLNK(now.st_mode), link);
        ASSERT_EQ(::stat(device.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode, made.st_mode);
        EXPECT_EQ(now.st_rdev, made.st_rdev);
    }
    ::unlink(Path().c_str());
    ::unlink(device.c_str());
}

// A link to a regular file is followed: the file gets the settings, the
// link stays, and the file keeps its mode.
TEST_F(SettingsFile, ALinkToAFileWritesTheFile) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("real.conf");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[generate]\nformat=obj\n");
    }
    ASSERT_EQ(::chmod(target.toLocal8Bit().constData(), 0600), 0);
    m_dialog.reset();
    ::unlink(Path().c_str());
    QDir().mkpath(FromPath(Path().parent_path()));
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), Path().c_str()), 0);
    OpenWindow();
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Obj);
    ChangeASetting();
    Dialog().reject();
    EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.Texts().join('\n').toStdString();
    struct stat now {};
    ASSERT_EQ(::lstat(Path().c_str(), &now), 0);
    EXPECT_TRUE(S_ISLNK(now.st_mode));
    ASSERT_EQ(::stat(target.toLocal8Bit().constData(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    EXPECT_EQ(Kept(QStringLiteral("generate/format")).toString().toStdString(), FaceFormatName(FaceFormat::Union));
    EXPECT_TRUE(Kept(QStringLiteral("window/size")).toSize().isValid());
}

// Two windows keep each other's changes, as QSettings does: each change is
// written over the file as it is then.
TEST_F(SettingsFile, TwoWindowsKeepEachOthersChanges) {
    ScriptedPrompts otherPrompts;
    CGeneratorDlg other(otherPrompts);
    ChangeASetting();  // this window: the format
    const QString path = WriteDome("Other.DOM");
    other.OpenFile(path);  // the other: a recent file
    EXPECT_EQ(Kept(QStringLiteral("files/recent")).toStringList(), QStringList{path});
    EXPECT_EQ(Kept(QStringLiteral("generate/format")).toString().toStdString(), FaceFormatName(FaceFormat::Obj));
}

// A run killed before it could clean up leaves its private copy in the
// temporary folder; the next run takes it away, and leaves alone the
// copies of runs still going and folders the program did not make.
TEST_F(SettingsFile, CopiesLeftByEndedRunsAreTakenAway) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const QDir temp(QDir::tempPath());
    const auto leave = [&](const QString& name) {
        EXPECT_TRUE(temp.mkpath(name));
        QFile copy(temp.filePath(name + QStringLiteral("/copy-3.conf")));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("[generate]\nformat=obj\n");
        return temp.filePath(name);
    };
    const QString killed = leave(QStringLiteral("cupolith-settings-%1-AbCdEf").arg(ended));
    const QString running = leave(QStringLiteral("cupolith-settings-%1-AbCdEf").arg(::getppid()));
    const QString foreign = leave(QStringLiteral("cupolith-settings-notarun"));
    Reopen();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    QDir(running).removeRecursively();
    QDir(foreign).removeRecursively();
}

}  // namespace
