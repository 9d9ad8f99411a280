#pragma once
#include "data/columnlengths.h"
#include "catalogue/jumbostore.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace velmo {

// Asks for the name ("Jumbobezeichnung:") and group ("Jumbogruppe:") of a bundle made from a document;
// captioned "<kind> als Jumbo übernehmen". OK needs both.
class TfrmRechnung2Jumbo : public QDialog
{
    Q_OBJECT

public:
    // The name takes no more than JUMBO.BEZEICHNUNG holds.
    TfrmRechnung2Jumbo(const QString &kindName, const QList<JumboGroup> &groups, const ColumnLengths &lengths,
                       QWidget *parent = nullptr);

    QString bezeichnung() const;
    int grpNr() const;  // -1 without a group

    void accept() override;

private:
    QLineEdit *m_name;
    QComboBox *m_group;
};

}
