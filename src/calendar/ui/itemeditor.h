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
// item() holds the edited values; the dialog itself writes nothing.
class TfrmPlannerItemEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmPlannerItemEditor(const PlannerItem &item, QWidget *parent = nullptr);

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
