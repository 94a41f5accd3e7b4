// A private X server (Xvfb) for one test, on a display number it picks
// itself, and the small xdotool steps the tests take in it.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <optional>

namespace cupolith {

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return !m_display.isEmpty(); }
    const QString& Display() const { return m_display; }
    const QString& Failure() const { return m_failure; }

    // The environment for programs shown on this server.
    QProcessEnvironment Environment() const;

    // Runs xdotool with the arguments; its standard output, or nothing
    // when it failed.
    std::optional<QString> Xdotool(const QStringList& arguments) const;

    // The id of the first window whose name matches the pattern exactly,
    // once it is mapped; nothing after the timeout.
    std::optional<QString> WaitForWindow(const QString& name, std::chrono::milliseconds timeout) const;

private:
    QProcess m_server;
    QString m_display;
    QString m_failure;
};

// Polls the condition every 50 ms until it holds or the timeout passes.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition()) return true;
        if (clock.elapsed() > timeout.count()) return false;
        QThread::msleep(50);
    }
}

}  // namespace cupolith
