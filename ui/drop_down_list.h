// The window's drop-down lists. Screen readers name one by the label of
// what it chooses ("Base") and take the chosen entry as its value. Qt's own
// description of a list on Linux names it by its entry and leaves the label
// to a label widget's relation, which the window's group titles cannot
// give.
#pragma once

#include <QComboBox>

namespace cupolith {

class CDropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit CDropDownList(QWidget* parent);
};

}  // namespace cupolith
