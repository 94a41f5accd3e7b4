/*
 * Keeps a drawing of the dome in step with the dialog and lets a background job replace it with a
 * rendered picture. A changed shape waits in m_pending until the debounce timer fires, then
 * ShowShape samples it into a mesh for the view and records it in m_shown, which is also what
 * StartRender hands to the job. The job answers through signals, and their handlers first leave
 * the busy state, then update the picture or message. The note and the buttons are recomputed from
 * the members, so those must be set before the Update methods run.
 */
#include "ui/preview/preview_pane.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcutEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "io/atomic_file.h"
#include "io/file_error.h"
#include "params/dome_fields.h"
#include "text/dome_identifier.h"
#include "ui/preview/povray_job.h"
#include "ui/preview/preview_view.h"
#include "view/preview_mesh.h"

namespace cupolith {

namespace {

// A button's mnemonic gives it the focus before it clicks it; on the pane's
// buttons it only clicks, and the focus stays where the user types. An
// ambiguous mnemonic keeps the platform's way: the focus goes from one
// button to the next.
class ClickWithoutFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets the event go on to the button. Returning true consumes the shortcut, so
    // the button's own handling, which would take the focus, does not run.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (event->type() != QEvent::Shortcut || !button) return false;
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
        button->animateClick();
        return true;
    }
};

// Tab reaches the button, a click does not focus it, and Enter in the
// dialog's fields keeps running Generate rather than this button.
void KeepFocusForKeyboard(QAbstractButton* button, QObject* filter) {
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(filter);
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

QPushButton* PaneButton(const QString& text, QWidget* parent, QObject* filter) {
    auto* button = new QPushButton(text, parent);
    KeepFocusForKeyboard(button, filter);
    return button;
}

}  // namespace

// The order matters: BuildLayout ends in SetBusy, which asks m_job whether it is running, and it
// installs m_clickWithoutFocus on the buttons, so both exist before it. The connections to m_view
// in turn need BuildLayout to have made the view.
PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent), m_job(new PovrayJob(this)), m_clickWithoutFocus(new ClickWithoutFocus(this)) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Preview"));
    BuildLayout();
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kUpdateDelayMs);
    connect(&m_debounce, &QTimer::timeout, this, &PreviewPane::ShowPending);
    connect(m_job, &PovrayJob::progress, this, &PreviewPane::OnRenderProgress);
    connect(m_job, &PovrayJob::finished, this, &PreviewPane::OnRenderFinished);
    connect(m_job, &PovrayJob::failed, this, &PreviewPane::OnRenderFailed);
    connect(m_job, &PovrayJob::cancelled, this, &PreviewPane::OnRenderCancelled);
    connect(m_view, &PreviewView::pictureDismissed, this, &PreviewPane::UpdateNote);
    connect(m_view, &PreviewView::pictureDismissed, this, &PreviewPane::UpdateSaveButton);
    // An empty path starts with a search for the program, so the button has its state and tooltip
    // before any setting arrives.
    SetPovrayPath({});
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::BuildLayout() {
    m_view = new PreviewView(this);
    m_view->setAccessibleName(tr("The dome as Generate would write it"));
    m_view->setAccessibleDescription(
        tr("Drag to turn the dome, use the wheel to zoom, double-click for the first view"));
    // The note lies over the bottom of the drawing area, so that it comes
    // and goes without the drawing changing size.
    m_note = new QLabel(m_view);
    m_note->setWordWrap(true);
    m_note->setFocusPolicy(Qt::NoFocus);
    m_note->setTextInteractionFlags(Qt::NoTextInteraction);
    // A drag, double-click or wheel turn that starts over the note still reaches the view under
    // it.
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
    StyleNote();
    m_note->hide();
    auto* overlay = new QVBoxLayout(m_view);
    overlay->setContentsMargins(4, 4, 4, 4);
    overlay->addStretch(1);
    overlay->addWidget(m_note);
    m_renderButton = PaneButton(tr("&Render"), this, m_clickWithoutFocus);
    m_cancelButton = PaneButton(tr("Cancel"), this, m_clickWithoutFocus);
    m_cancelButton->setToolTip(tr("Stop POV-Ray"));
    m_saveButton = PaneButton(tr("Save p&icture..."), this, m_clickWithoutFocus);
    m_saveButton->setObjectName(QStringLiteral("savePictureButton"));
    m_saveButton->setToolTip(tr("Save the POV-Ray picture as a PNG file"));
    m_saveButton->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setFocusPolicy(Qt::NoFocus);
    m_progress->setTextVisible(true);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(m_renderButton);
    m_buttonRow->addWidget(m_progress, 1);
    m_buttonRow->addWidget(m_cancelButton);
    m_buttonRow->addWidget(m_saveButton);
    m_buttonRow->addStretch(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(m_buttonRow);

    connect(m_renderButton, &QPushButton::clicked, this, &PreviewPane::StartRender);
    connect(m_cancelButton, &QPushButton::clicked, this, &PreviewPane::CancelRender);
    connect(m_saveButton, &QPushButton::clicked, this, &PreviewPane::savePictureRequested);
    // Needs all the widgets above; it hides the progress bar and Cancel until a render starts.
    SetBusy(false);
}

// The timer and the pending shape are dropped first, even when nothing is redrawn, so that an
// older scheduled shape cannot replace this one later.
void PreviewPane::ShowShape(const CDomeShape& shape) {
    m_debounce.stop();
    m_pending.reset();
    if (m_shown && DrawsAlike(*m_shown, shape)) {
        return;
    }
    m_shown = shape;
    m_renderMessage.clear();
    // The running job works on its own copy and is not stopped; its picture will show the earlier
    // settings, and the flag makes the note say so.
    if (Rendering()) {
        m_renderStale = true;
    }
    m_view->SetMesh(BuildPreviewMesh(*m_shown));
    UpdateNote();
    UpdateRenderButton();
    UpdateSaveButton();
    emit shapeShown();
}

// Starting a running timer restarts it, so a burst of changes is sampled once, with the last
// shape. Changes at 0, 40 and 80 ms lead to one drawing at about 140 ms.
void PreviewPane::ScheduleUpdate(const CDomeShape& shape) {
    m_pending = shape;
    m_debounce.start();
}

void PreviewPane::ShowPending() {
    if (m_pending) {
        // The copy is needed because ShowShape resets m_pending before it reads its argument; a
        // reference into m_pending would then be dangling.
        const CDomeShape shape = *m_pending;
        ShowShape(shape);
    }
}

// The setting is kept beside the search result because the tooltip of the disabled button words
// its reason from it.
void PreviewPane::SetPovrayPath(const QString& path) {
    m_povraySetting = path;
    m_povray = FindPovray(path.toStdString());
    UpdateRenderButton();
}

bool PreviewPane::Rendering() const { return m_job->Running(); }

void PreviewPane::AddTool(QWidget* tool) {
    if (auto* button = qobject_cast<QAbstractButton*>(tool)) KeepFocusForKeyboard(button, m_clickWithoutFocus);
    m_buttonRow->addWidget(tool);
}

QImage PreviewPane::Image() const { return m_view->Shown(); }

QString PreviewPane::PictureFileName() const {
    return QString::fromStdString(DomeIdentifier(m_domeName.toStdString())) + QStringLiteral(".png");
}

std::optional<QString> PreviewPane::SavePicture(const QString& path) const {
    if (m_picturePng.isEmpty()) {
        return tr("There is no POV-Ray picture to save.");
    }
    try {
        ReplaceFile(path.toStdString(),
                    std::string_view(m_picturePng.constData(), static_cast<std::size_t>(m_picturePng.size())));
    } catch (const FileError& error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

void PreviewPane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // m_note is null until BuildLayout has made it, and a palette change may come before that.
    if (event->type() == QEvent::PaletteChange && m_note != nullptr) {
        StyleNote();
    }
}

void PreviewPane::StyleNote() {
    // Over the drawing, in the palette's light or dark.
    const QString light = QStringLiteral(
        "QLabel { background: rgba(255, 255, 255, 215); color: #202030; "
        "border: 1px solid rgba(0, 0, 0, 40); padding: 3px; }");
    const QColor base = palette().color(QPalette::Base);
    const QString dark = QStringLiteral(
                             "QLabel { background: rgba(%1, %2, %3, 215); color: %4; "
                             "border: 1px solid rgba(255, 255, 255, 50); padding: 3px; }")
                             .arg(base.red())
                             .arg(base.green())
                             .arg(base.blue())
                             .arg(palette().color(QPalette::Text).name());
    m_note->setStyleSheet(IsDarkPalette(palette()) ? dark : light);
}

// Scales the view down to fit kLargestPictureSide and never up: 960 x 600 gives a scale of 0.5 and
// a picture of 480 x 300, while 400 x 300 stays as it is. The lower bound of 1 keeps the division
// defined for an empty view. The clamp comes last, so the renderer's limits win over the view's
// proportions.
RenderSize PreviewPane::PictureSize() const {
    const int width = std::max(1, m_view->width());
    const int height = std::max(1, m_view->height());
    const double scale = std::min(1.0, static_cast<double>(kLargestPictureSide) / std::max(width, height));
    RenderSize size;
    size.width = std::clamp(static_cast<int>(width * scale), kMinRenderSide, kMaxRenderSide);
    size.height = std::clamp(static_cast<int>(height * scale), kMinRenderSide, kMaxRenderSide);
    return size;
}

void PreviewPane::StartRender() {
    // A click right after a keystroke renders what was typed, not the shape
    // from before the pause.
    if (m_pending) {
        ShowPending();
    }
    // The button is disabled in these cases, but this method is public and can be called directly;
    // both optionals are dereferenced below.
    if (!m_povray || !m_shown || Rendering()) {
        return;
    }
    m_renderMessage.clear();
    m_renderStale = false;
    // Comes before Start because it clears m_stage and resets the progress bar, which would wipe
    // out progress already reported.
    SetBusy(true);
    m_job->Start(*m_shown, m_domeName, *m_povray, PictureSize());
}

// Only asks the job to stop; the pane stays busy until one of the job's ending signals arrives.
void PreviewPane::CancelRender() { m_job->Cancel(); }

// Rebuilds the whole note from the current state, one line for each condition that holds, and
// hides it when none does. Callers change the state first and then call this.
void PreviewPane::UpdateNote() {
    QStringList notes;
    const PreviewMesh& mesh = m_view->Mesh();
    if (m_shown && m_shown->m_Face == 0 && m_shown->m_Wire == 0) {
        notes << tr("Face and Wire are both off: Generate writes nothing.");
    }
    if (mesh.tooLarge) {
        notes << tr("The grid is too large to write; the include file would not be written.");
    }
    if (mesh.coarse) {
        // Both axes are picked by the same test, so the two counts belong together. With counts
        // 4000 and 1000 and strides 8 and 2, the note speaks of a 4000 x 1000 grid with one
        // meridian in 8 and one parallel in 2 drawn.
        const PreviewAxis& u = mesh.columns.lines.empty() ? mesh.meridians : mesh.columns;
        const PreviewAxis& v = mesh.columns.lines.empty() ? mesh.parallels : mesh.rows;
        notes << tr("Coarser preview of a %1 x %2 grid: one meridian in %3 and one parallel in %4 are drawn.")
                     .arg(u.count)
                     .arg(v.count)
                     .arg(u.stride)
                     .arg(v.stride);
    }
    // The plural form takes an int, so the count is capped at 1073741824 before the cast, which
    // keeps it from overflowing.
    if (mesh.skipped > 0) {
        notes << tr("%n undefined point(s) left out.", nullptr,
                    static_cast<int>(std::min<std::uint64_t>(mesh.skipped, 1u << 30)));
    }
    if (Rendering() && !m_stage.isEmpty()) {
        notes << m_stage;
    }
    if (m_view->ShowsPicture()) {
        notes << (m_renderStale ? tr("POV-Ray picture of the settings when Render was pressed; drag to go back.")
                                : tr("POV-Ray picture; drag or double-click to go back to the live view."));
    }
    if (!m_renderMessage.isEmpty()) {
        notes << m_renderMessage;
    }
    m_note->setText(notes.join(QLatin1Char('\n')));
    m_note->setVisible(!notes.isEmpty());
}

void PreviewPane::UpdateRenderButton() {
    // The same test as in UpdateNote, which tells the user why there is nothing to render. Before
    // the first shape m_shown is empty and this stays false; StartRender then returns early.
    const bool nothing = m_shown && m_shown->m_Face == 0 && m_shown->m_Wire == 0;
    m_renderButton->setEnabled(m_povray.has_value() && !Rendering() && !nothing);
    if (!m_povray) {
        const QString notFound = QString::fromStdString(PovrayNotFoundText(m_povraySetting.toStdString()));
        m_renderButton->setToolTip(m_povraySetting.isEmpty()
                                       ? tr("%1. Install POV-Ray to render the dome.").arg(notFound)
                                       : tr("%1.").arg(notFound));
    } else {
        m_renderButton->setToolTip(
            tr("Render the dome with POV-Ray (%1)").arg(QString::fromStdString(m_povray->string())));
    }
}

// The PNG bytes outlive the picture on screen, so having them is not enough: once the user drags
// back to the live view, saving is off again.
void PreviewPane::UpdateSaveButton() { m_saveButton->setEnabled(m_view->ShowsPicture() && !m_picturePng.isEmpty()); }

void PreviewPane::SetBusy(bool busy) {
    m_stage.clear();
    m_progress->setVisible(busy);
    m_cancelButton->setVisible(busy);
    m_cancelButton->setEnabled(busy);
    if (busy) {
        // A range of 0 to 0 makes the bar show activity without a share done, until a known
        // percentage arrives.
        m_progress->setRange(0, 0);
        m_progress->setFormat(QString());
    }
    UpdateRenderButton();
    // When StartRender calls this the job is not running yet, so UpdateRenderButton may just have
    // enabled the button; it is turned off here explicitly.
    if (busy) {
        m_renderButton->setEnabled(false);
    }
}

void PreviewPane::OnRenderProgress(int percent, const QString& stage) {
    if (percent < 0) {
        m_progress->setRange(0, 0);
    } else {
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
    }
    m_progress->setFormat(QStringLiteral("%p%"));
    // The percentage may change often while the stage stays the same, so the note is rebuilt only
    // for a new stage.
    if (stage != m_stage) {
        m_stage = stage;
        UpdateNote();
    }
}

void PreviewPane::OnRenderFinished(const QImage& picture, const QByteArray& png) {
    // UpdateRenderButton, called from here, asks the job whether it still runs, so Render comes
    // back only if the job counts as ended by the time it emits this signal. The other two endings
    // depend on the same order.
    SetBusy(false);
    // The bytes and the picture are both set before the updates below, which read them to enable
    // saving and to word the note.
    m_picturePng = png;
    m_view->ShowPicture(picture);
    UpdateSaveButton();
    UpdateNote();
    emit renderEnded(true);
}

void PreviewPane::OnRenderFailed(const QString& reason) {
    SetBusy(false);
    // Set after SetBusy and before UpdateNote, so that the note shows it; it stays until a
    // different shape is shown or another render starts. An earlier picture and its bytes are left
    // as they were.
    m_renderMessage = tr("POV-Ray could not render the dome:\n%1").arg(reason);
    UpdateNote();
    emit renderEnded(false);
}

// Leaves no message, since the user asked for the stop, but still reports false because no new
// picture is shown.
void PreviewPane::OnRenderCancelled() {
    SetBusy(false);
    UpdateNote();
    emit renderEnded(false);
}

}  // namespace cupolith
