#pragma once
#include <QDate>
#include <QDialog>
#include <QPoint>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace velmo {

// The date of an invoice number for a chosen date; the running number (1 to 999) is hidden.
class TfrmRechScheinNrEingabe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRechScheinNrEingabe(QWidget *owner);
    QDate datum() const;
    QString laufendeNr() const;  // three digits with leading zeros

private:
    QDateEdit *m_datum;
    QSpinBox *m_laufendeNr;
};

// A text to edit in a memo.
class TfrmMemoText : public QDialog
{
    Q_OBJECT
public:
    TfrmMemoText(QWidget *owner, const QString &caption, const QString &text);
    QString text() const;

private:
    QPlainTextEdit *m_memo;
};

struct ScheinNrResult
{
    int modalResult;     // 1 OK, 2 cancel
    QDate datum;         // null when cancelled
    QString laufendeNr;  // "001" … "999"; empty when cancelled
};

struct MemoTextResult
{
    int modalResult;
    QString text;  // the memo's text as left in the dialog
};

// A negative position centres the dialog.
ScheinNrResult AskScheinNr(QWidget *editor, const QPoint &position = QPoint(-1, -1));
MemoTextResult EditMemoText(QWidget *owner, const QString &caption, const QString &text);

}
