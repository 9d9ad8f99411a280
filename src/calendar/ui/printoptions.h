#pragma once
#include "calendar/plannerprint.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace velmo {

// "Druckoptionen" of the planner print: header and footer, portrait or landscape, the number of pages
// the day is spread over and whether the rows fill the pages.
class TfrmPlannerPrtOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPlannerPrtOptions(QWidget *parent = nullptr);

    PlannerPrintOptions options() const;

private:
    QPlainTextEdit *m_header;
    QPlainTextEdit *m_footer;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QSpinBox *m_pages;
    QCheckBox *m_fit;
};

}
