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
#include <QSignalBlocker>

#include "geometry/catalogue.h"
#include "ui/data_exchange.h"
#include "ui/dialog_template.h"
#include "ui/drop_down_list.h"
#include "ui/field_controls.h"
#include "ui/focus_rings.h"
#include "ui/group_box.h"
#include "ui/left_text_check_box.h"
#include "ui/preview/preview_pane.h"
#include "ui/spin_button.h"
#include "ui/user_prompts.h"
#include "ui/window_page.h"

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
        case ControlKind::List: return new CDropDownList(parent);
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

bool IsPrintSetting(const DomeField& field) {
    return (IsCountOrNumber(field.kind) || field.kind == FieldKind::Switch) && !field.inBlock && !field.preview;
}

// A print setting stands apart from the template's fields: its message names
// it. Only a reading that checks it stops at it; any other keeps the last
// value it took.
void CGeneratorDlg::ReadPrintSetting(CDataExchange& dx, QLineEdit* control, const DomeField& field, CDomeShape& fields,
                                     PrintSettings print) {
    dx.PrepareEditCtrl(control);
    CDomeShape typed = fields;
    if (ReadFieldText(field, control->text().toStdString(), typed) == FieldReading::Taken)
        return CopyField(field, typed, fields);
    if (print == PrintSettings::Checked)
        dx.Fail(QString::fromStdString(std::string(field.label) + " must be " + AcceptedText(field) + "."));
}

CGeneratorDlg::CGeneratorDlg(UserPrompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    // The code below reaches each row's control without a check: a table
    // that does not fit the template is refused before a control is made.
    if (const std::optional<std::string> problem = FieldControlsProblem()) throw WindowNotBuilt(*problem);
    setWindowTitle(QStringLiteral("Cupolith"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QIcon icon(QStringLiteral(":/cupolith/icon-32.png"));
    for (const char* size : {"16", "24", "256"}) icon.addFile(QStringLiteral(":/cupolith/icon-%1.png").arg(size));
    setWindowIcon(icon);
    m_Page = CreateWindowPage(*this);
    CreateControls();
    CreatePreview();
    SetTabOrder();
    SetUpRenderKeys();
    CreateFaceFormatChoice();
    CreatePresetsButton();
    NameControls();
    SetUpFocusRings();
    AcceptFileDrops();
    ConnectHandlers();
    ConnectPreview();
    OnInitDialog();
    StartPreview();
    SetUpDesktop();
}

CGeneratorDlg::~CGeneratorDlg() {
    // Taking the window down moves the focus, and a field that loses it says
    // its editing has finished: no longer to this window.
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->disconnect(this);
}

QWidget* CGeneratorDlg::Control(int id) const {
    for (const TemplateControl& entry : MainDialogTemplate())
        if (entry.id == id) return m_Page->findChild<QWidget*>(ObjectName(entry), Qt::FindDirectChildrenOnly);
    return nullptr;
}

QWidget* CGeneratorDlg::ControlsPage() const { return m_Page; }

void CGeneratorDlg::CreateControls() {
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(kDialogWidthUnits, kDialogHeightUnits));
    QLineEdit* lastField = nullptr;
    QList<QGroupBox*> groups;
    for (const TemplateControl& entry : MainDialogTemplate()) {
        const QRect rect = units.ToPixels(entry.rect);
        if (entry.kind == ControlKind::Spin || entry.kind == ControlKind::WrappingSpin) {
            // The spin sits inside its field's right edge, as tall as the field.
            auto* spin = new CSpinButton(lastField, m_Page);
            spin->setObjectName(ObjectName(entry));
            spin->SetWrapping(entry.kind == ControlKind::WrappingSpin);
            spin->AttachTo(lastField->geometry(), rect.width());
            continue;
        }
        QWidget* control = CreateControl(entry, m_Page);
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

QLineEdit* CGeneratorDlg::FieldControl(std::uint32_t CDomeShape::*member) const {
    return static_cast<QLineEdit*>(Control(ControlOf(FieldOf(member))));
}

// Each spin button steps the field it is attached to.
CSpinButton* CGeneratorDlg::SpinOf(const DomeField& field) const {
    const QWidget* control = Control(ControlOf(field));
    for (CSpinButton* spin : m_Page->findChildren<CSpinButton*>(Qt::FindDirectChildrenOnly))
        if (spin->Buddy() == control) return spin;
    return nullptr;
}

void CGeneratorDlg::SetTabOrder() {
    QWidget* previous = nullptr;
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (!IsOnTabPath(entry)) continue;
        QWidget* control = Control(entry.id);
        control->setFocusPolicy(Qt::StrongFocus);
        if (previous) setTabOrder(previous, control);
        previous = control;
    }
}

void CGeneratorDlg::ConnectHandlers() {
    for (const DomeField& field : DomeFields()) {
        if (field.kind != FieldKind::Entry) continue;
        connect(static_cast<QComboBox*>(Control(ControlOf(field))), &QComboBox::currentIndexChanged, this,
                [this, &field] { OnSelchange(field); });
    }
    for (auto clicked : {&CDomeShape::m_Face, &CDomeShape::m_Wire}) {
        connect(static_cast<QCheckBox*>(Control(ControlOf(FieldOf(clicked)))), &QCheckBox::clicked, this,
                [this, clicked] { OnOutputClick(clicked); });
    }
    for (const TotalRule& rule : kTotalRules) {
        for (auto factor : {rule.main, rule.secondary}) {
            connect(FieldControl(factor), &QLineEdit::textChanged, this,
                    [this, &rule, factor] { OnChangeFactor(rule, factor); });
            SpinOf(FieldOf(factor))->SetStepFilter([this] { return OnDeltaposWireSpin(); });
        }
        connect(FieldControl(rule.total), &QLineEdit::textChanged, this, [this, &rule] { OnChangeTotal(rule); });
        SpinOf(FieldOf(rule.total))->SetStepFilter([this] { return OnDeltaposFaceSpin(); });
    }
    connect(static_cast<QPushButton*>(Control(1)), &QPushButton::clicked, this, &CGeneratorDlg::OnOK);
    connect(static_cast<QPushButton*>(Control(2)), &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(Control(1035)), &QPushButton::clicked, this, &CGeneratorDlg::OnSave);
    connect(static_cast<QPushButton*>(Control(1034)), &QPushButton::clicked, this, &CGeneratorDlg::OnLoad);
}

bool CGeneratorDlg::UpdateData(bool saveAndValidate, PrintSettings print) {
    CDataExchange dx(this, saveAndValidate, m_prompts);
    try {
        DoDataExchange(dx, print);
    } catch (const DataExchangeFailed&) {
        return false;
    }
    return true;
}

void CGeneratorDlg::DoDataExchange(CDataExchange& dx, PrintSettings print) {
    for (const ReadField& read : FieldsInReadingOrder()) {
        QWidget* control = Control(read.control);
        if (read.field->kind == FieldKind::Name)
            DDX_Text(dx, static_cast<QLineEdit*>(control), m_Name);
        else if (read.field->kind == FieldKind::Switch)
            DDX_Check(dx, static_cast<QCheckBox*>(control), *read.field, m_Fields);
        else if (IsPrintSetting(*read.field) && dx.m_bSaveAndValidate)
            ReadPrintSetting(dx, static_cast<QLineEdit*>(control), *read.field, m_Fields, print);
        else
            DDX_Field(dx, static_cast<QLineEdit*>(control), *read.field, m_Fields);
    }
    for (const ReadField& read : FieldsInReadingOrder()) {
        if (const std::optional<CountRange> range = SpinRangeOf(*read.field))
            SpinOf(*read.field)->SetRange(range->min, range->max);
    }
}

void CGeneratorDlg::FillList(const DomeField& field) {
    // Entries are kept in label order, as a French reader sorts them; the
    // item data keep the catalogue indices.
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    auto* list = static_cast<QComboBox*>(Control(ControlOf(field)));
    const QSignalBlocker quiet(list);
    for (int index = 0; index < CatalogueSize(field.catalogue); ++index) {
        const auto label = CatalogueLabel(field.catalogue, index);
        const QString text = QString::fromUtf8(label->data(), static_cast<qsizetype>(label->size()));
        int position = 0;
        while (position < list->count() && collator.compare(list->itemText(position), text) <= 0) ++position;
        list->insertItem(position, text, index);
    }
}

// Each list shows the record's catalogue index.
void CGeneratorDlg::SelectEntries() {
    for (const DomeField& field : DomeFields()) {
        if (field.kind == FieldKind::Entry)
            SelectByItemData(static_cast<QComboBox*>(Control(ControlOf(field))),
                             m_Shape.*std::get<std::int32_t CDomeShape::*>(field.member));
    }
}

void CGeneratorDlg::OnInitDialog() {
    UpdateData(false);
    for (const DomeField& field : DomeFields())
        if (field.kind == FieldKind::Entry) FillList(field);
    // The fields start with the record's defaults: the record takes them as
    // Generate would, with the catalogue indices it starts with, and its
    // totals follow the factors.
    CopyDialogToRecord(m_Shape);
    TotalsFollowFactors(m_Shape);
    SelectEntries();
    for (const TotalRule& rule : kTotalRules) SetReadOnly(FieldControl(rule.total), true);
    m_bReady = 1;
    // The first control on the Tab key's path: the base list.
    Control(MainDialogTemplate().front().id)->setFocus(Qt::OtherFocusReason);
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

void CGeneratorDlg::OnSelchange(const DomeField& field) {
    if (!m_bReady) return;
    UpdateData(true);
    const auto* list = static_cast<QComboBox*>(Control(ControlOf(field)));
    const int selection = list->currentIndex();
    if (selection < 0) return;
    m_Shape.*std::get<std::int32_t CDomeShape::*>(field.member) = list->itemData(selection).toInt();
    m_Shape.SelectFunctions();
}

// --- Face and Wire ---------------------------------------------------------

void CGeneratorDlg::OnOutputClick(std::int32_t CDomeShape::*clicked) {
    UpdateData(true);
    m_Shape.*clicked = m_Fields.*clicked != 0 ? 1 : 0;
    if (const auto other = OutputToTurnBackOn(m_Fields, clicked)) {
        m_Fields.*other = 1;
        m_Shape.*other = 1;
        UpdateData(false);
    }
    ApplyCountStates();
}

// With the wire frame on the factors are typed and the totals follow; with
// it off, the totals are typed.
void CGeneratorDlg::ApplyCountStates() {
    const bool wire = m_Fields.m_Wire != 0;
    for (const TotalRule& rule : kTotalRules) SetReadOnly(FieldControl(rule.total), wire);
    for (const TotalRule& rule : kTotalRules) {
        SetReadOnly(FieldControl(rule.main), !wire);
        SetReadOnly(FieldControl(rule.secondary), !wire);
    }
}

bool CGeneratorDlg::OnDeltaposFaceSpin() const { return m_Fields.m_Wire == 0; }
bool CGeneratorDlg::OnDeltaposWireSpin() const { return m_Fields.m_Wire != 0; }

// --- Counts ----------------------------------------------------------------

// The edited factor goes into the record; the total takes the other factor
// from the record, not from the fields.
void CGeneratorDlg::OnChangeFactor(const TotalRule& rule, std::uint32_t CDomeShape::*factor) {
    if (!m_bReady) return;
    UpdateData(true);
    m_Shape.*factor = m_Fields.*factor;
    m_Fields.*rule.total = m_Shape.*rule.total = TotalOf(m_Shape.*rule.main, m_Shape.*rule.secondary);
    UpdateData(false);
}

void CGeneratorDlg::OnChangeTotal(const TotalRule& rule) {
    if (!m_bReady) return;
    UpdateData(true);
    const std::uint32_t total = m_Fields.*rule.total;
    SetTotal(m_Shape, rule, total);
    SetTotal(m_Fields, rule, total);
    UpdateData(false);
}

// --- Keys ------------------------------------------------------------------

void CGeneratorDlg::keyPressEvent(QKeyEvent* event) {
    // While POV-Ray works, Escape stops it and nothing else: the window and
    // its values stay.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_Preview->Rendering()) {
        m_Preview->CancelRender();
        return;
    }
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
