#pragma once
#include "calendar/planneritem.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

namespace velmo {

// The appointment editor: caption, start and end, text, the alarm with its lead time and message.
// item() holds the edited values; the dialog itself writes nothing. Read-only (a user without the write right
// of the appointments), it only shows them: no field takes input and there is no OK.
class TfrmPlannerItemEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmPlannerItemEditor(const PlannerItem &item, QWidget *parent = nullptr, bool readOnly = false);

    PlannerItem item() const;

private:
    PlannerItem m_item;
    QLineEdit *m_subject;
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QPlainTextEdit *m_notes;
    QCheckBox *m_reminder;
    QComboBox *m_lead;
    QLineEdit *m_message;
};

}
