#pragma once
#include <QStringList>
#include <QVariantList>

namespace velmo {

class Progress;
class TdmAllData;

// The deletions of services with everything that refers to them. Each one is all or nothing: when a
// statement fails (or the progress reporting throws), the database is left exactly as before and the
// error goes to the caller. Each commits at its end.
class BebDeletion
{
public:
    // Bar steps of deleteService() and deleteAllServices().
    static constexpr int kServiceSteps = 13;
    static constexpr int kAllServicesSteps = 10;

    explicit BebDeletion(TdmAllData &data) : m_data(data) {}

    // Whether document positions use the item; such an item is not deleted by deleteService().
    bool isUsedInDocuments(int satzNr);

    // One service: its positions, prices, bundle lines, the combination rules it owns and the item, then
    // the clean-ups. Rules in which the item is the partner go when the service window opens next.
    void deleteService(int satzNr, Progress &progress);

    // Every service whose group exists (never a material): their positions (the documents that keep other
    // positions get their totals anew), the documents left without positions, the items, then prices and
    // bundle lines of vanished items and bundles left empty.
    void deleteAllServices(Progress &progress);

    // The grid's own deletion of a row: the bundle lines that name the item's number, its prices and the
    // item. Lines of bundles that carry no number stay until the next clean-up.
    void deleteRow(int satzNr, const QString &nr);

    // Documents without positions, prices and bundle lines of vanished items, bundles without lines.
    void cleanUp(Progress &progress);

private:
    QStringList documentsUsing(const QVariantList &items);
    void updateTotals(const QStringList &documents);
    void deleteEmptyDocuments(Progress &progress);
    void deleteLeftoversOfVanishedItems(Progress &progress);

    TdmAllData &m_data;
};

}
