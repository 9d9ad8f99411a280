#pragma once
#include <QStringList>
#include <QVariantList>

namespace velmo {

class Progress;
class TdmAllData;

// Why a catalogue group (a department) is not deleted: the numbers of its items that documents use.
QString groupInUseMessage(const QStringList &usedItemNumbers);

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
    // The numbers (NR) of the group's items that document positions use, in number order.
    QStringList groupItemsUsedInDocuments(int grpNr);

    // One service: its positions, prices, bundle lines, the combination rules it owns and the item, then
    // the clean-ups. Rules in which the item is the partner go when the service window opens next.
    void deleteService(int satzNr, Progress &progress);

    // Every service whose group exists (never a material): their positions (the documents that keep other
    // positions get their totals anew), the documents left without positions, the items, then prices and
    // bundle lines of vanished items and bundles left empty.
    void deleteAllServices(Progress &progress);

    // Every item of a catalogue group (a department that goes) as deleteService() deletes one, with the
    // same clean-ups. A step of the caller's all-or-nothing deletion: it sets no savepoint and does not
    // commit. Throws std::runtime_error (nothing deleted) when documents use one of the items.
    void deleteItemsOfGroup(int grpNr);

    // The grid's own deletion of a row: the bundle lines that name the item's number, its prices and the
    // item. Lines of bundles that carry no number stay until the next clean-up.
    void deleteRow(int satzNr, const QString &nr);

    // Documents without positions, prices and bundle lines of vanished items, bundles without lines.
    void cleanUp(Progress &progress);

private:
    // The item with its positions, prices, bundle lines and the combination rules it owns; one step each.
    void deleteItemRows(int satzNr, Progress &progress);
    QStringList documentsUsing(const QVariantList &items);
    void updateTotals(const QStringList &documents);
    void deleteEmptyDocuments(Progress &progress);
    void deleteLeftoversOfVanishedItems(Progress &progress);

    TdmAllData &m_data;
};

}
