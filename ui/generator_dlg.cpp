#include "ui/generator_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include "geometry/catalogue.h"
#include "params/limits.h"
#include "ui/data_exchange.h"
#include "ui/dialog_template.h"
#include "ui/group_box.h"
#include "ui/left_text_check_box.h"
#include "ui/spin_button.h"
#include "ui/user_prompts.h"

namespace cupolith {

namespace {

QString ObjectName(const TemplateControl& entry) {
    if (entry.id < 0) return QString::fromLatin1(entry.name);
    return QString::fromLatin1(ObjectNamePrefix(entry.kind)) + QString::number(entry.id);
}

// A closed drop-down list is as tall as the font makes it; the template's
// height is that of the list when it is dropped down.
void PlaceList(QComboBox* list, const QRect& dropped, const DialogUnits& units) {
    const int closed = qMin(list->sizeHint().height(), units.ToPixelsY(14));
    list->setGeometry(dropped.x(), dropped.y(), dropped.width(), closed);
    const int rows = (dropped.height() - closed) / qMax(1, units.CharHeight());
    list->setMaxVisibleItems(qMax(5, rows));
}

QWidget* CreateControl(const TemplateControl& entry, QWidget* parent) {
    const QString caption = QString::fromLatin1(entry.caption);
    switch (entry.kind) {
        case ControlKind::List: return new QComboBox(parent);
        case ControlKind::GroupBox: return new CGroupBox(caption, parent);
        case ControlKind::Label: return new QLabel(caption, parent);
        case ControlKind::Field: return new QLineEdit(parent);
        case ControlKind::CheckBox: return new QCheckBox(caption, parent);
        case ControlKind::LeftTextCheckBox: return new CLeftTextCheckBox(caption, parent);
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
            // The window has no default button: Enter runs Generate from any
            // field, or presses the button that has the focus.
            button->setAutoDefault(false);
            return button;
        }
        case ControlKind::Spin:
        case ControlKind::WrappingSpin: return nullptr;  // made with their field
    }
    return nullptr;
}

}  // namespace

CGeneratorDlg::CGeneratorDlg(UserPrompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Cupolith"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QIcon icon(QStringLiteral(":/cupolith/icon-32.png"));
    icon.addFile(QStringLiteral(":/cupolith/icon-256.png"));
    setWindowIcon(icon);
    CreateControls();
    CreatePreview();
    BindControls();
    SetTabOrder();
    CreateFaceFormatChoice();
    CreatePresetsButton();
    AcceptFileDrops();
    ConnectHandlers();
    ConnectPreview();
    OnInitDialog();
    StartPreview();
    SetUpDesktop();
}

CGeneratorDlg::~CGeneratorDlg() = default;

QWidget* CGeneratorDlg::Control(int id) const {
    for (const TemplateControl& entry : MainDialogTemplate())
        if (entry.id == id) return findChild<QWidget*>(ObjectName(entry), Qt::FindDirectChildrenOnly);
    return nullptr;
}

void CGeneratorDlg::CreateControls() {
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(kDialogWidthUnits, kDialogHeightUnits));
    QLineEdit* lastField = nullptr;
    QList<QGroupBox*> groups;
    for (const TemplateControl& entry : MainDialogTemplate()) {
        const QRect rect = units.ToPixels(entry.rect);
        if (entry.kind == ControlKind::Spin || entry.kind == ControlKind::WrappingSpin) {
            // The spin sits inside its field's right edge, as tall as the field.
            auto* spin = new CSpinButton(lastField, this);
            spin->setObjectName(ObjectName(entry));
            spin->SetWrapping(entry.kind == ControlKind::WrappingSpin);
            spin->AttachTo(lastField->geometry(), rect.width());
            continue;
        }
        QWidget* control = CreateControl(entry, this);
        control->setObjectName(ObjectName(entry));
        control->setGeometry(rect);
        if (auto* list = qobject_cast<QComboBox*>(control)) PlaceList(list, rect, units);
        if (auto* field = qobject_cast<QLineEdit*>(control)) lastField = field;
        if (auto* group = qobject_cast<QGroupBox*>(control)) groups.append(group);
        if (entry.kind == ControlKind::Label || entry.kind == ControlKind::GroupBox)
            control->setFocusPolicy(Qt::NoFocus);
        // The widths were measured for a narrower font than most desktops
        // have: a label may run on under its field rather than be clipped.
        if (entry.kind == ControlKind::Label)
            control->resize(qMax(rect.width(), control->sizeHint().width()), rect.height());
    }
    // Group boxes only frame their controls; the controls take the clicks.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) (*it)->lower();
    // Face and Wire title their group boxes: they cover the frame's line.
    for (int id : {1032, 1033}) Control(id)->setAutoFillBackground(true);
}

void CGeneratorDlg::BindControls() {
    m_BaseList = static_cast<QComboBox*>(Control(1000));
    m_SlopeList = static_cast<QComboBox*>(Control(1005));
    m_WindowList = static_cast<QComboBox*>(Control(1008));
    m_MeridianField = static_cast<QLineEdit*>(Control(1015));
    m_ParallelField = static_cast<QLineEdit*>(Control(1017));
    m_MainMeridianField = static_cast<QLineEdit*>(Control(1019));
    m_SecondaryMeridianField = static_cast<QLineEdit*>(Control(1021));
    m_MainParallelField = static_cast<QLineEdit*>(Control(1023));
    m_SecondaryParallelField = static_cast<QLineEdit*>(Control(1025));
    m_SidesSpin = static_cast<CSpinButton*>(Control(1002));
    m_MeridianSpin = static_cast<CSpinButton*>(Control(1016));
    m_ParallelSpin = static_cast<CSpinButton*>(Control(1018));
    m_MainMeridianSpin = static_cast<CSpinButton*>(Control(1020));
    m_SecondaryMeridianSpin = static_cast<CSpinButton*>(Control(1022));
    m_MainParallelSpin = static_cast<CSpinButton*>(Control(1024));
    m_SecondaryParallelSpin = static_cast<CSpinButton*>(Control(1026));
}

void CGeneratorDlg::SetTabOrder() {
    static constexpr int kTabOrder[] = {1000, 1001, 1003, 1005, 1006, 1008, 1009, 1010, 1012, 1014, 1015, 1017, 1019,
                                        1021, 1023, 1025, 1027, 1028, 1,    2,    1031, 1032, 1033, 1034, 1035};
    QWidget* previous = nullptr;
    for (int id : kTabOrder) {
        QWidget* control = Control(id);
        control->setFocusPolicy(Qt::StrongFocus);
        if (previous) setTabOrder(previous, control);
        previous = control;
    }
}

void CGeneratorDlg::ConnectHandlers() {
    const auto onSelection = [this](QComboBox* list, void (CGeneratorDlg::*handler)()) {
        connect(list, &QComboBox::currentIndexChanged, this, handler);
    };
    onSelection(m_BaseList, &CGeneratorDlg::OnSelchangeBase);
    onSelection(m_SlopeList, &CGeneratorDlg::OnSelchangeSlope);
    onSelection(m_WindowList, &CGeneratorDlg::OnSelchangeWindow);
    connect(static_cast<QCheckBox*>(Control(1032)), &QCheckBox::clicked, this, &CGeneratorDlg::OnFace);
    connect(static_cast<QCheckBox*>(Control(1033)), &QCheckBox::clicked, this, &CGeneratorDlg::OnWire);
    const auto onChange = [this](QLineEdit* field, void (CGeneratorDlg::*handler)()) {
        connect(field, &QLineEdit::textChanged, this, handler);
    };
    onChange(m_MainMeridianField, &CGeneratorDlg::OnChangeMainMeridian);
    onChange(m_SecondaryMeridianField, &CGeneratorDlg::OnChangeSecondaryMeridian);
    onChange(m_MainParallelField, &CGeneratorDlg::OnChangeMainParallel);
    onChange(m_SecondaryParallelField, &CGeneratorDlg::OnChangeSecondaryParallel);
    onChange(m_MeridianField, &CGeneratorDlg::OnChangeMeridian);
    onChange(m_ParallelField, &CGeneratorDlg::OnChangeParallel);
    for (CSpinButton* spin : {m_MeridianSpin, m_ParallelSpin})
        spin->SetStepFilter([this] { return OnDeltaposFaceSpin(); });
    for (CSpinButton* spin : {m_MainMeridianSpin, m_SecondaryMeridianSpin, m_MainParallelSpin, m_SecondaryParallelSpin})
        spin->SetStepFilter([this] { return OnDeltaposWireSpin(); });
    connect(static_cast<QPushButton*>(Control(1)), &QPushButton::clicked, this, &CGeneratorDlg::OnOK);
    connect(static_cast<QPushButton*>(Control(2)), &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(Control(1035)), &QPushButton::clicked, this, &CGeneratorDlg::OnSave);
    connect(static_cast<QPushButton*>(Control(1034)), &QPushButton::clicked, this, &CGeneratorDlg::OnLoad);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CGeneratorDlg::OnAbout);
}

bool CGeneratorDlg::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate, m_prompts);
    try {
        DoDataExchange(dx);
    } catch (const DataExchangeFailed&) {
        return false;
    }
    return true;
}

void CGeneratorDlg::DoDataExchange(CDataExchange& dx) {
    const auto field = [this](int id) { return static_cast<QLineEdit*>(Control(id)); };
    const auto check = [this](int id) { return static_cast<QCheckBox*>(Control(id)); };
    DDX_Check(dx, check(1009), m_Inverse);
    DDX_Check(dx, check(1027), m_MainDiagonal);
    DDX_Check(dx, check(1032), m_Face);
    DDX_Text(dx, field(1019), m_MainMeridian);
    DDV_MinMaxUInt(dx, m_MainMeridian, limits::kMainMeridian);
    DDX_Text(dx, field(1010), m_Height);
    DDV_MinMaxDouble(dx, m_Height, limits::kHeight);
    DDX_Text(dx, field(1023), m_MainParallel);
    DDV_MinMaxUInt(dx, m_MainParallel, limits::kMainParallel);
    DDX_Text(dx, field(1015), m_Meridian);
    DDV_MinMaxUInt(dx, m_Meridian, limits::kMeridian);
    DDX_Text(dx, field(1031), m_Name);
    DDX_Text(dx, field(1017), m_Parallel);
    DDV_MinMaxUInt(dx, m_Parallel, limits::kParallel);
    DDX_Text(dx, field(1003), m_Parameter);
    DDX_Text(dx, field(1012), m_PerSide);
    DDV_MinMaxDouble(dx, m_PerSide, limits::kPerSide);
    DDX_Check(dx, check(1028), m_SecondaryDiagonal);
    DDX_Text(dx, field(1025), m_SecondaryParallel);
    DDV_MinMaxUInt(dx, m_SecondaryParallel, limits::kSecondaryParallel);
    DDX_Text(dx, field(1021), m_SecondaryMeridian);
    DDV_MinMaxUInt(dx, m_SecondaryMeridian, limits::kSecondaryMeridian);
    DDX_Text(dx, field(1001), m_Sides);
    DDV_MinMaxUInt(dx, m_Sides, limits::kSides);
    DDX_Check(dx, check(1014), m_Smooth);
    DDX_Text(dx, field(1006), m_Twist);
    DDX_Check(dx, check(1033), m_Wire);

    m_SidesSpin->SetRange(limits::kSidesSpin.min, limits::kSidesSpin.max);
    for (CSpinButton* spin : {m_SecondaryParallelSpin, m_SecondaryMeridianSpin})
        spin->SetRange(limits::kSecondarySpin.min, limits::kSecondarySpin.max);
    for (CSpinButton* spin : {m_ParallelSpin, m_MeridianSpin, m_MainParallelSpin, m_MainMeridianSpin})
        spin->SetRange(limits::kCountSpin.min, limits::kCountSpin.max);
}

void CGeneratorDlg::FillList(QComboBox* list, int catalogue) {
    // Entries are kept in label order, as a French reader sorts them; the
    // item data keep the catalogue indices.
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    const auto which = static_cast<Catalogue>(catalogue);
    const QSignalBlocker quiet(list);
    for (int index = 0; index < CatalogueSize(which); ++index) {
        const auto label = CatalogueLabel(which, index);
        const QString text = QString::fromUtf8(label->data(), static_cast<qsizetype>(label->size()));
        int position = 0;
        while (position < list->count() && collator.compare(list->itemText(position), text) <= 0) ++position;
        list->insertItem(position, text, index);
    }
}

void CGeneratorDlg::OnInitDialog() {
    UpdateData(false);
    FillList(m_BaseList, static_cast<int>(Catalogue::Base));
    FillList(m_SlopeList, static_cast<int>(Catalogue::Slope));
    FillList(m_WindowList, static_cast<int>(Catalogue::Window));

    m_Shape.m_BaseIndex = 4;
    m_Shape.m_SlopeIndex = 0;
    m_Shape.m_WindowIndex = 6;
    m_Shape.m_Sides = m_Sides;
    m_Shape.m_Parameter = m_Parameter;
    m_Shape.SelectFunctions();
    m_Shape.m_Twist = m_Twist;
    m_Shape.m_Height = m_Height;
    m_Shape.m_PerSide = m_PerSide;
    m_Shape.m_Inverse = m_Inverse;
    m_Shape.m_Wire = m_Wire;
    m_Shape.m_MainMeridian = m_MainMeridian;
    m_Shape.m_SecondaryMeridian = m_SecondaryMeridian;
    m_Shape.m_MainParallel = m_MainParallel;
    m_Shape.m_SecondaryParallel = m_SecondaryParallel;
    m_Shape.m_Face = m_Face;
    m_Shape.m_Smooth = m_Smooth;
    m_Shape.m_MainDiagonal = 0.0;
    m_Shape.m_SecondaryDiagonal = 0.0;
    m_Shape.m_Meridian = m_Shape.m_MainMeridian * (m_Shape.m_SecondaryMeridian + 1);
    m_Shape.m_Parallel = m_Shape.m_MainParallel * (m_Shape.m_SecondaryParallel + 1);
    m_Shape.m_MeridianStart = 0.0;
    m_Shape.m_MeridianEnd = 360.0;
    m_Shape.m_ParallelStart = 0.0;
    m_Shape.m_ParallelEnd = 1.0;

    SelectByItemData(m_BaseList, m_Shape.m_BaseIndex);
    SelectByItemData(m_SlopeList, m_Shape.m_SlopeIndex);
    SelectByItemData(m_WindowList, m_Shape.m_WindowIndex);

    SetReadOnly(m_MeridianField, true);
    SetReadOnly(m_ParallelField, true);
    m_bReady = 1;
    m_BaseList->setFocus(Qt::OtherFocusReason);
}

void CGeneratorDlg::SelectByItemData(QComboBox* list, int data) {
    const int count = list->count();
    for (int i = 0; i < count; ++i) {
        if (list->itemData(i).toInt() == data) {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(i);
            return;
        }
    }
}

void CGeneratorDlg::SetReadOnly(QLineEdit* field, bool readOnly) {
    field->setReadOnly(readOnly);
    // Qt draws a read-only field like an editable one; the window's users
    // expect the greyed background that says it cannot be typed into.
    QPalette palette = QApplication::palette(field);
    if (readOnly) palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
    field->setPalette(palette);
}

// --- Lists ---------------------------------------------------------------

void CGeneratorDlg::OnSelchangeBase() { OnSelchange(m_BaseList, m_Shape.m_BaseIndex); }
void CGeneratorDlg::OnSelchangeSlope() { OnSelchange(m_SlopeList, m_Shape.m_SlopeIndex); }
void CGeneratorDlg::OnSelchangeWindow() { OnSelchange(m_WindowList, m_Shape.m_WindowIndex); }

void CGeneratorDlg::OnSelchange(QComboBox* list, std::int32_t& recordIndex) {
    if (!m_bReady) return;
    UpdateData(true);
    const int selection = list->currentIndex();
    if (selection < 0) return;
    recordIndex = list->itemData(selection).toInt();
    m_Shape.SelectFunctions();
}

// --- Face and Wire ---------------------------------------------------------

void CGeneratorDlg::OnFace() {
    UpdateData(true);
    m_Shape.m_Face = m_Face != 0 ? 1 : 0;
    if (m_Face == 0 && m_Wire == 0) {
        m_Wire = 1;
        m_Shape.m_Wire = 1;
        UpdateData(false);
    }
    ApplyCountStates();
}

void CGeneratorDlg::OnWire() {
    UpdateData(true);
    m_Shape.m_Wire = m_Wire != 0 ? 1 : 0;
    if (m_Face == 0 && m_Wire == 0) {
        m_Face = 1;
        m_Shape.m_Face = 1;
        UpdateData(false);
    }
    ApplyCountStates();
}

void CGeneratorDlg::ApplyCountStates() {
    const bool wire = m_Wire != 0;
    SetReadOnly(m_MeridianField, wire);
    SetReadOnly(m_ParallelField, wire);
    SetReadOnly(m_MainMeridianField, !wire);
    SetReadOnly(m_SecondaryMeridianField, !wire);
    SetReadOnly(m_MainParallelField, !wire);
    SetReadOnly(m_SecondaryParallelField, !wire);
}

bool CGeneratorDlg::OnDeltaposFaceSpin() const { return m_Wire == 0; }
bool CGeneratorDlg::OnDeltaposWireSpin() const { return m_Wire != 0; }

// --- Counts ----------------------------------------------------------------
// The totals are unsigned 32-bit products: 65000 x 65001 still fits.

void CGeneratorDlg::OnChangeMainMeridian() {
    if (!m_bReady) return;
    UpdateData(true);
    m_Shape.m_MainMeridian = m_MainMeridian;
    m_Meridian = m_Shape.m_Meridian = m_MainMeridian * (m_Shape.m_SecondaryMeridian + 1);
    UpdateData(false);
}

void CGeneratorDlg::OnChangeSecondaryMeridian() {
    if (!m_bReady) return;
    UpdateData(true);
    m_Shape.m_SecondaryMeridian = m_SecondaryMeridian;
    m_Meridian = m_Shape.m_Meridian = m_Shape.m_MainMeridian * (m_SecondaryMeridian + 1);
    UpdateData(false);
}

void CGeneratorDlg::OnChangeMainParallel() {
    if (!m_bReady) return;
    UpdateData(true);
    m_Shape.m_MainParallel = m_MainParallel;
    m_Parallel = m_Shape.m_Parallel = m_MainParallel * (m_Shape.m_SecondaryParallel + 1);
    UpdateData(false);
}

void CGeneratorDlg::OnChangeSecondaryParallel() {
    if (!m_bReady) return;
    UpdateData(true);
    m_Shape.m_SecondaryParallel = m_SecondaryParallel;
    m_Parallel = m_Shape.m_Parallel = m_Shape.m_MainParallel * (m_SecondaryParallel + 1);
    UpdateData(false);
}

void CGeneratorDlg::OnChangeMeridian() {
    if (!m_bReady) return;
    UpdateData(true);
    m_Shape.m_Meridian = m_Shape.m_MainMeridian = m_MainMeridian = m_Meridian;
    m_Shape.m_SecondaryMeridian = m_SecondaryMeridian = 0;
    UpdateData(false);
}

void CGeneratorDlg::OnChangeParallel() {
    if (!m_bReady) return;
    UpdateData(true);
    m_Shape.m_Parallel = m_Shape.m_MainParallel = m_MainParallel = m_Parallel;
    m_Shape.m_SecondaryParallel = m_SecondaryParallel = 0;
    UpdateData(false);
}

// --- Keys ------------------------------------------------------------------

void CGeneratorDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter presses the button that has the focus, and is Generate
        // everywhere else.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace cupolith
