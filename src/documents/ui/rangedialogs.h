#pragma once
#include <QDate>
#include <QDialog>
#include <QPoint>

class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace velmo {

// Date range; "von:" and "bis:" start at the first and the last day of the current month.
class TfrmDatumVonBis : public QDialog
{
    Q_OBJECT
public:
    TfrmDatumVonBis(QWidget *owner, const QString &caption);
    QDate von() const;
    QDate bis() const;

private:
    QDateEdit *m_von;
    QDateEdit *m_bis;
};

// Short-name range (empty at start) and date range (the current month at start).
class TfrmKrzDatumVonBis : public QDialog
{
    Q_OBJECT
public:
    TfrmKrzDatumVonBis(QWidget *owner, const QString &caption);
    QString krzVon() const;
    QString krzBis() const;
    QDate von() const;
    QDate bis() const;

private:
    QLineEdit *m_krzVon;
    QLineEdit *m_krzBis;
    QDateEdit *m_von;
    QDateEdit *m_bis;
};

// Text range; OK closes only while "von" is not greater than "bis" (no message otherwise).
class TfrmStringVonBis : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStringVonBis(QWidget *owner);
    QString von() const;
    QString bis() const;

private:
    void acceptWhenInOrder();

    QLineEdit *m_von;
    QLineEdit *m_bis;
};

// Dates and two numbers, all preset by the caller and read back whatever the result.
class TfrmDatumVonBisFloat : public QDialog
{
    Q_OBJECT
public:
    TfrmDatumVonBisFloat(QWidget *owner, const QString &caption, const QString &title);
    void setValues(const QDate &von, const QDate &bis, double wert1, double wert2);
    QDate von() const;
    QDate bis() const;
    double wert1() const;
    double wert2() const;

private:
    QDateEdit *m_von;
    QDateEdit *m_bis;
    QDoubleSpinBox *m_wert1;
    QDoubleSpinBox *m_wert2;
};

struct DateRangeResult
{
    int modalResult;  // 1 OK, 2 cancel
    QDate von;        // null dates when cancelled
    QDate bis;
};

struct KrzDateRangeResult
{
    int modalResult;
    QString krzVon;  // may be empty; empty when cancelled
    QString krzBis;
    QDate von;       // null dates when cancelled
    QDate bis;
};

struct StringRangeResult
{
    int modalResult;
    QString von;  // empty when cancelled
    QString bis;
};

struct DateRangeFloatResult
{
    int modalResult;
    QDate von;  // as left in the dialog, also when cancelled
    QDate bis;
    double wert1;
    double wert2;
};

DateRangeResult AskDateRange(QWidget *owner, const QString &caption);
KrzDateRangeResult AskKrzDateRange(QWidget *owner, const QString &caption);
// A negative position centres the dialog.
StringRangeResult AskStringRange(QWidget *owner, const QPoint &position = QPoint(-1, -1));
DateRangeFloatResult AskDateRangeFloat(QWidget *owner, const QString &caption, const QString &title,
                                       const QDate &von, const QDate &bis, double wert1, double wert2);

}
