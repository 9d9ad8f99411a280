#pragma once
#include <QDate>
#include <QList>
#include <QString>

namespace velmo {

namespace fb {
class Database;
}

// Which services the revenue statistics lists: "Alle Leistungen", "Kassenleistungen", "Privatleistungen".
enum class ServiceSelection { All, Statutory, Private };
// "Umsatz", "Leistungen" (by group and number), "Menge".
enum class ServiceOrder { Revenue, Services, Quantity };

// The choices of the window "Umsatzstatistik".
struct ServiceRevenueRequest
{
    ServiceSelection selection = ServiceSelection::All;
    QString bebFrom;  // catalogue numbers; empty: no bound
    QString bebTo;
    QDate from;       // days of creation of the invoices, both included
    QDate to;
    ServiceOrder order = ServiceOrder::Revenue;
    bool ascending = false;
    bool separateGroups = false;   // "nach Gruppen  trennen"
    bool highlightPrivate = false; // "Privat Leistungen hervorheben"

    // Each catalogue group on pages of its own: only when listed by group.
    bool breaksByGroup() const { return separateGroups && order == ServiceOrder::Services; }
    // Private services shaded: only when all services are listed.
    bool shadesPrivate() const { return highlightPrivate && selection == ServiceSelection::All; }
};

// One catalogue entry with what its invoice positions add up to.
struct ServiceRevenueLine
{
    int bebSatzNr = 0;
    QString nr;
    QString bezeichnung;
    int grpNr = 0;
    bool privat = false;
    QString grpBez;
    double menge = 0;
    double preis = 0;
};

// The services (everything but the material group) invoiced in a period, summed per catalogue entry; an
// entry whose revenue is not positive is left out.
QList<ServiceRevenueLine> serviceRevenue(fb::Database &db, const ServiceRevenueRequest &request);

}
