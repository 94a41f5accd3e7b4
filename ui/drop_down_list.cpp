/*
 * Gives the window's combo boxes their own description for screen readers. The first list built
 * registers a factory with Qt, which then asks it for an interface when a reader looks at an
 * object; that interface reads its answers from the live list and keeps no state.
 */
#include "ui/drop_down_list.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace cupolith {

namespace {

class DropDownListAccessible : public QAccessibleWidget {
public:
    explicit DropDownListAccessible(CDropDownList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        // The chosen entry is given as the value alone; the name and other texts come from the
        // base class.
        if (kind == QAccessible::Value) return List()->currentText();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = List()->view()->isVisible();
        return state;
    }

    // The entries, as the list shows them when it drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        // The popup's view is the one child, so any other index gives null.
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == List()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            List()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    CDropDownList* List() const { return static_cast<CDropDownList*>(widget()); }
};

QAccessibleInterface* DropDownListAccessibleFactory(const QString&, QObject* object) {
    // Null for objects of other classes leaves them to Qt's other factories.
    auto* list = qobject_cast<CDropDownList*>(object);
    return list ? new DropDownListAccessible(list) : nullptr;
}

}  // namespace

CDropDownList::CDropDownList(QWidget* parent) : QComboBox(parent) {
    // A static's initializer runs once, however many lists are built. The comma supplies a value,
    // as installFactory returns none.
    static const bool accessible = (QAccessible::installFactory(DropDownListAccessibleFactory), true);
    (void)accessible;
}

}  // namespace cupolith
