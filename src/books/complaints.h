#pragma once
#include "data/listquery.h"

#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// A position of an invoice as the complaints window shows it.
struct ComplaintPosition
{
    int posNr = 0;
    QString nr;           // catalogue number
    QString bezeichnung;
    QString techniker;    // technician's short name
    double menge = 0;
    double preis = 0;
    bool reklamiert = false;
};

// Complaints about single positions of invoices: a position under complaint (ISTREKLAMIERT 'T') is kept
// out of the technicians' commission and revenue. Marks stay uncommitted until finish().
class ComplaintMarks
{
public:
    explicit ComplaintMarks(TdmAllData &data);

    // Every invoice with a position: NR, the customer's KRZ and the sum of the line prices (complaints
    // included), in number order.
    static ListQuery invoiceList();
    QList<ComplaintPosition> positions(const QString &invoiceNr);
    // Turns the mark of a position over ('T' becomes 'F', anything else 'T'), in the database itself so
    // that a mark another workstation set meanwhile is not lost.
    void toggle(const QString &invoiceNr, int posNr);
    void finish();

    // The status bar's text for an invoice's sum.
    static QString sumText(double sum);

private:
    TdmAllData &m_data;
};

}
