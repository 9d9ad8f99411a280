#pragma once
#include "common/progress.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace velmo {

class TdmAllData;
namespace fb {
class Database;
}

// How far the table copy has come: the table being copied (its label and rows) and all tables.
class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    virtual void tablesStarted(int tables) = 0;
    virtual void tableStarted(const QString &label, int rows) = 0;
    virtual void rowDone() = 0;
    virtual void tableDone() = 0;
};

class NoImportProgress : public ImportProgress
{
public:
    void tablesStarted(int) override {}
    void tableStarted(const QString &, int) override {}
    void rowDone() override {}
    void tableDone() override {}
};

// The VAT rates that documents of a period get (step 2): material positions (catalogue group 1) the
// material rate, all others the services rate.
struct VatPeriod
{
    QDate from;
    QDate to;
    double servicesRate = 7.0;
    double materialRate = 7.0;
};

// Takes over the data of the versions 3.x and 4.x into the current database, in three steps:
//
//  1. copyTables: every table both databases have is emptied and filled with the old rows (the columns both
//     have); users, laboratory data, letters and the cash book are taken over column by column; bundles
//     whose bundle row is missing are put in a new group; the key generators follow the highest keys.
//     Rows that cannot be stored are left out and listed in the report "Import.log" in the log folder.
//     The step is all or nothing: an error that ends it leaves the current database as it was.
//  2. setVatRates: the old documents did not carry their VAT rate; positions of documents created in the
//     period get the rates, and so does the catalogue.
//  3. adjustTotals: the nine stored totals of every document are computed from its positions.
//
// Steps 2 and 3 commit as they go and can simply be run again.
class DataImport
{
public:
    // `currentDatabase`: the file the program works on (empty for a server database); `userNr`: the user
    // who imports (named in the documents' totals log).
    DataImport(TdmAllData &data, QString cipherKey, QString logFolder, QString workFolder, QString currentDatabase,
               QDate today, int userNr = 0);

    // The message when `file` is the database the program works on itself (the paths compared after
    // resolving links and relative parts), empty otherwise.
    QString refusalOfChosenFile(const QString &file) const;

    // Step 1 from the file (a database of the earlier version or a gbak backup of it). Throws ImportError
    // (a missing or unusable file; nothing changed) or fb::Error.
    void importFrom(const QString &file, ImportProgress &progress);
    // Step 1 from an open source database, which is only read.
    void copyTables(fb::Database &source, ImportProgress &progress);
    // The report of the last step 1 (the lines of "Import.log").
    const QStringList &report() const { return m_report; }
    QString reportFile() const { return m_logFolder + QStringLiteral("Import.log"); }

    void setVatRates(const VatPeriod &period, Progress &progress);
    void adjustTotals(Progress &progress);

    // The dialog of step 2 starts with these values.
    static VatPeriod defaultVatPeriod();

    // What the window shows at the end of each step.
    QString tablesImportedMessage() const;
    static QString vatRatesSetMessage();
    static QString totalsAdjustedMessage();

private:
    void copyTable(fb::Database &source, const QString &table, const QStringList &targetColumns, ImportProgress &progress);
    void importUsers(fb::Database &source, ImportProgress &progress);
    void importLaboratory(fb::Database &source, ImportProgress &progress);
    void importLetters(fb::Database &source, const QStringList &sourceTables, ImportProgress &progress);
    void importCashBook(fb::Database &source, ImportProgress &progress);
    void adoptOrphanBundles();
    void resetGenerators();
    void reportRowError(const QString &table, const QStringList &details, const std::exception &error);
    void saveReport();

    TdmAllData &m_data;
    QString m_cipherKey;
    QString m_logFolder;
    QString m_workFolder;
    QString m_currentDatabase;
    QDate m_today;
    int m_userNr;
    QStringList m_report;
};

}
