#pragma once
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

namespace velmo {

// "von" and "bis" catalogue numbers (empty: open); OK closes only while "von" is not greater than "bis".
class TfrmNrVonBis : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNrVonBis(QWidget *owner);
    QString von() const;
    QString bis() const;

private:
    void acceptWhenInOrder();

    QLineEdit *m_von;
    QLineEdit *m_bis;
};

struct CatalogueNumberRange {
    QString from;
    QString to;
};

// None when cancelled.
std::optional<CatalogueNumberRange> askCatalogueNumberRange(QWidget *owner);

}
