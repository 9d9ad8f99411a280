#pragma once
#include "data/columnlengths.h"
#include "common/choice.h"
#include "data/recordvalues.h"

#include <QComboBox>
#include <QDateEdit>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QGroupBox;

namespace velmo {

// Controls the customer and technician editors share.

// A drop-down list of fixed entries, each with the value stored in the record. Delete clears the choice
// (the record then stores NULL). A stored value that is not in the list shows as no choice but is kept
// until the user chooses, so a record never loses it by being shown and saved.
class ChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    ChoiceBox(QWidget *parent, const QString &objectName);

    void setChoices(const QList<Choice> &choices);
    void addChoice(const QString &text, const QVariant &value);

    void setValue(const QVariant &value);  // an invalid value: no choice
    QVariant value() const;                // invalid when nothing is chosen

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVariant m_unlisted;
};

// A date field that may be empty: it shows nothing then. Typing a digit into an empty field starts from
// today; Delete or Backspace with the whole text selected empties it.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    DateField(QWidget *parent, const QString &objectName);

    void setNullableDate(const QDate &date);  // an invalid date: empty
    QDate nullableDate() const;               // invalid when empty

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool isEmpty() const { return date() == minimumDate(); }
};

QLineEdit *newTextField(QWidget *parent, const QString &objectName, int maxLength);
// A text field or memo stored in a column: it takes no more than the column holds.
QLineEdit *newColumnField(QWidget *parent, const QString &objectName, TdmAllData &data, const ColumnRef &column);
QPlainTextEdit *newColumnMemo(QWidget *parent, const QString &objectName, TdmAllData &data, const ColumnRef &column);
// Number and date fields keep one modest width instead of growing with the window.
void keepCompact(QWidget *field);

// The read-only fields of the creation and change stamps (`ANGELEGTAM`, `BenAngelegt`, `GEAENDERTAM`,
// `BenGeaendert`) in a group.
class StampFields
{
public:
    QGroupBox *makeGroup(QWidget *parent);
    void show(const RecordStamps &stamps);

private:
    QLineEdit *m_createdOn = nullptr;
    QLineEdit *m_createdBy = nullptr;
    QLineEdit *m_changedOn = nullptr;
    QLineEdit *m_changedBy = nullptr;
};

// Calls `edited` whenever a field below `root` changes (text, choice, number, date); the caller ignores
// the calls while it fills the fields itself.
void watchFieldEdits(QWidget *root, QObject *context, const std::function<void()> &edited);

// Makes every field below `root` read-only (lists and buttons disabled), for users without write right.
void makeFieldsReadOnly(QWidget *root);

}
