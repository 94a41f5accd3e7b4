// Everything the main window shows of a dome, as text: each list's entry,
// each field's text and each check box's state, by control id. Two windows
// (or one window at two moments) show the same dome when these agree.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QString>

#include "ui/dialog_template.h"
#include "ui/generator_dlg.h"

namespace cupolith {

inline QMap<int, QString> WindowValues(const CGeneratorDlg& dialog) {
    QMap<int, QString> values;
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (entry.id < 0) continue;
        const QString name = QString::fromLatin1(ObjectNamePrefix(entry.kind)) + QString::number(entry.id);
        const QWidget* control = dialog.findChild<QWidget*>(name);
        if (const auto* list = qobject_cast<const QComboBox*>(control))
            values[entry.id] = list->currentText();
        else if (const auto* field = qobject_cast<const QLineEdit*>(control))
            values[entry.id] = field->text();
        else if (const auto* box = qobject_cast<const QCheckBox*>(control))
            values[entry.id] = box->isChecked() ? QStringLiteral("checked") : QStringLiteral("clear");
    }
    return values;
}

}  // namespace cupolith
