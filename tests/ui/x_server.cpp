/*
 * Runs a private Xvfb display and drives the windows on it with xdotool. The constructor leaves
 * either a display name or a failure text, and the other calls are of use only in the first case.
 * Environment() points child processes at that display, Xdotool() runs one command in it, and
 * WaitForWindow() repeats a search through Xdotool(). The destructor stops the server.
 */
#include "tests/ui/x_server.h"

#include <QElapsedTimer>

using namespace cupolith;

namespace {
// Applied twice, to the process start and then to the wait for the display number, so construction
// can take about 40 seconds before it gives up.
constexpr int kStartTimeoutMs = 20000;
}

XServer::XServer() {
    // -displayfd 1: the server picks a free display and writes its number
    // to standard output once it accepts connections.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(kStartTimeoutMs)) {
        m_failure = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    // The number may arrive in pieces, so only the newline marks it complete. A quiet 200 ms just
    // loops again unless the server has ended.
    while (!output.contains('\n') && clock.elapsed() < kStartTimeoutMs) {
        if (!m_server.waitForReadyRead(200) && m_server.state() != QProcess::Running) break;
        output += m_server.readAllStandardOutput();
    }
    const QString number = QString::fromLatin1(output).trimmed();
    bool ok = false;
    // Only validates: the text itself is used, so "99" becomes ":99", while empty output fails
    // here.
    number.toInt(&ok);
    if (!ok) {
        m_failure = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_display = QStringLiteral(":") + number;
}

XServer::~XServer() {
    if (m_server.state() == QProcess::NotRunning) return;
    // A polite stop first lets Xvfb remove its lock file and socket.
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QProcessEnvironment XServer::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The caller's authority file and Wayland session belong to another display.
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

std::optional<QString> XServer::Xdotool(const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    // A search without a match also exits with an error, so it yields nullopt just as a timeout
    // does. A command that succeeds silently yields an empty string, which still counts as a
    // value.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(1000);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

std::optional<QString> XServer::WaitForWindow(const QString& name, std::chrono::milliseconds timeout) const {
    std::optional<QString> found;
    WaitUntil(
        [&] {
            // The anchors make the pattern cover the whole title: "Enjoy" matches neither "Enjoy
            // it" nor "Please Enjoy".
            const auto ids = Xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"});
            if (ids && !ids->isEmpty()) found = ids->split('\n').front();
            return found.has_value();
        },
        timeout);
    return found;
}
