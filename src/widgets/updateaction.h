#pragma once
#include "common/messages.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace velmo {

// "Aktualisierungsfehler in der Datenbank": the row the database refused, with the kind of change, the
// error and the row's new and old values (grid `girdUpdateData`; cells may be typed into, but nothing typed
// is applied). Retry (btnRetry), Ignore (btnIgnore) and Cancel (btnCancel) give the answer; closing the
// window otherwise answers None.
class TfrmUpdateAction : public QDialog
{
    Q_OBJECT
public:
    TfrmUpdateAction(QWidget *parent, const UpdateError &error);
    Answer answer() const { return m_answer; }

private:
    void answerWith(Answer answer);

    Answer m_answer = Answer::None;
};

// The values of a window's input controls (line edits, memos, combo and date boxes, check boxes), by object
// name, as the user sees them: what the update-error window compares.
using ControlTexts = QList<QPair<QString, QString>>;
ControlTexts controlTexts(const QWidget *root);
// The fields of a row from its controls now (new) and when it was shown (old).
QList<UpdateError::Field> changedControls(const ControlTexts &now, const ControlTexts &shown);

}
