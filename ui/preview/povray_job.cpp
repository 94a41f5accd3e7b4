/*
 * Runs one render on a worker thread and reports back through signals on the job's own thread.
 * Start copies the shape, name, path and size into the worker, which emits nothing itself but
 * queues its progress and its outcome as calls on the job. OnDone then joins the thread and
 * chooses the signal. The atomic cancel flag is the one member both threads use.
 */
#include "ui/preview/povray_job.h"

#include <QThread>

namespace cupolith {

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

PovrayJob::PovrayJob(QObject* parent) : QObject(parent) {}

PovrayJob::~PovrayJob() {
    // The flag goes up before the wait so that the render can end early, and the wait comes before
    // the members go, because the worker still uses this object.
    m_cancel = true;
    StopWorker();
}

bool PovrayJob::Start(const CDomeShape& shape, const QString& domeName, const std::filesystem::path& povray,
                      RenderSize size) {
    if (Running()) {
        return false;
    }
    m_cancel = false;
    RenderWatch watch;
    watch.stop = [this] { return m_cancel.load(); };
    watch.progress = [this](RenderStage stage, int percent) {
        const QString text = FromUtf8(RenderStageText(stage));
        QMetaObject::invokeMethod(
            this, [this, percent, text] { emit progress(percent, text); }, Qt::QueuedConnection);
    };
    m_worker = QThread::create([this, shape, name = domeName.toStdString(), povray, size, watch] {
        Outcome outcome;
        try {
            CDomeShape record = shape;  // the writer uses the record's scratch arrays
            outcome.picture = RenderDome(record, name, size, povray, watch);
        } catch (const std::exception& error) {
            outcome.error = QString::fromStdString(error.what());
        }
        QMetaObject::invokeMethod(
            this, [this, outcome] { OnDone(outcome); }, Qt::QueuedConnection);
    });
    m_worker->start();
    return true;
}

void PovrayJob::Cancel() { m_cancel = true; }

void PovrayJob::OnDone(const Outcome& outcome) {
    // Joining first clears m_worker, so a slot of the signals below finds Running() false and may
    // call Start again.
    StopWorker();
    const RenderRun& run = outcome.picture.run;
    // A cancel wins even over a picture or an error that arrived just before it.
    if (m_cancel.load() || run.stopped) {
        emit cancelled();
    } else if (!outcome.error.isEmpty()) {
        emit failed(outcome.error);
    } else if (!run.Succeeded()) {
        emit failed(QString::fromStdString(RenderFailureText(run)));
    } else {
        const QByteArray bytes(outcome.picture.png.data(), static_cast<qsizetype>(outcome.picture.png.size()));
        const QImage picture = QImage::fromData(bytes, "PNG");
        if (picture.isNull()) {
            emit failed(FromUtf8(kNoPictureText));
        } else {
            emit finished(picture, bytes);
        }
    }
}

void PovrayJob::StopWorker() {
    if (m_worker != nullptr) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
}

}  // namespace cupolith
