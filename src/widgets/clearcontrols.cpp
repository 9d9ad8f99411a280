/*
 * Resets the input controls under a widget to empty values by walking its direct children
 * recursively. clearControls chooses which children to visit and whether to descend into them.
 * clearOne picks the empty value from the control's type. Group boxes are descended into without
 * the exclusions. Every other child is cleared and then searched in turn, except combo boxes and
 * spin boxes, whose inner parts are handled by the box itself.
 */
#include "widgets/clearcontrols.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace velmo {

namespace {

void clearOne(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // The line edit inside an editable combo box is cleared with its box.
        if (!qobject_cast<QComboBox *>(w->parentWidget()))
            edit->clear();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->clear();
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->clear();
    else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // An editable box shows free text, so that text is emptied; a fixed list loses its
        // selection through index -1.
        if (combo->isEditable())
            combo->setEditText(QString());
        else
            combo->setCurrentIndex(-1);
    } else if (auto *check = qobject_cast<QCheckBox *>(w))
        check->setChecked(false);
    else if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->setValue(0);
    else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(w))
        doubleSpin->setValue(0);
    else if (auto *picture = qobject_cast<QLabel *>(w); picture && !picture->pixmap().isNull())
        picture->setPixmap(QPixmap());
}

}

void clearControls(QWidget *group, const QString &exclusions)
{
    for (QWidget *child : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A group box is not cleared itself, only descended into.
        if (qobject_cast<QGroupBox *>(child)) {
            clearControls(child);
            continue;
        }
        // Exclusions are matched as substrings of one text, so any child whose name occurs
        // anywhere in it is skipped; unnamed children are never excluded.
        if (!exclusions.isEmpty() && !child->objectName().isEmpty() && exclusions.contains(child->objectName()))
            continue;
        clearOne(child);
        // Plain containers (frames, pages) hold controls of the same group.
        if (!qobject_cast<QComboBox *>(child) && !qobject_cast<QAbstractSpinBox *>(child))
            clearControls(child, exclusions);
    }
}

}
