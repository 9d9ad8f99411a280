#include "data/datamodule.h"
#include "reports/listlayouts.h"
#include "reports/printing.h"

namespace velmo {

ReportDocument layoutListKind(const ListContext &context, int kind, const ListArguments &a)
{
    switch (kind) {
    case listkind::Sammelrechnung:
        return layoutCollectiveStatement(context, a);
    case listkind::Kundenliste:
        return layoutCustomerList(context);
    case listkind::Technikerliste:
        return layoutTechnicianList(context);
    case listkind::Bestandsliste:
        return layoutStockList(context, false);
    case listkind::Bestellliste:
        return layoutStockList(context, true);
    case listkind::Jumbos:
        return layoutBundleList(context);
    case listkind::LaufzettelJumbo:
        return layoutBundleJobSheet(context, a.number);
    case listkind::BEBListe:
        return layoutCatalogueList(context);
    case listkind::TechnikerProvision:
        return layoutCommissionStatement(context, a);
    case listkind::Briefe:
        return layoutLetter(context, a.number);
    case listkind::MaterialListe:
        return layoutMaterialList(context);
    case listkind::Preisliste:
        return layoutPriceList(context, a);
    case listkind::Kassenbuch:
        return layoutCashBook(context, a);
    case listkind::WEAJournal:
        return layoutGoodsJournal(context, a);
    case listkind::Goldbuch:
        return layoutGoldBook(context, a);
    default:
        throw ReportError(QStringLiteral("Unbekannte Berichtsart: %1").arg(kind));
    }
}

namespace {

void checkPeriod(const ListArguments &a)
{
    if (!a.from.isValid() || !a.to.isValid())
        throw ReportError(QStringLiteral("Bitte geben Sie den Zeitraum an (von und bis)."));
    if (a.to < a.from)
        throw ReportError(QStringLiteral("Bis-Datum ist kleiner als Von-Datum."));
}

void checkExists(TdmAllData &data, const QString &sql, int number, const QString &message)
{
    if (!data.db().scalar(sql, {number}).isValid())
        throw ReportError(message.arg(number));
}

}

void checkListArguments(TdmAllData &data, int kind, const ListArguments &a)
{
    switch (kind) {
    case listkind::Sammelrechnung:
    case listkind::Kassenbuch:
    case listkind::WEAJournal:
    case listkind::TechnikerProvision:
        checkPeriod(a);
        break;
    case listkind::Goldbuch:
        checkPeriod(a);
        if (a.ids.isEmpty())
            throw ReportError(QStringLiteral("Sie haben keine Leigierung ausgwählt."));
        break;
    default:
        break;
    }
    switch (kind) {
    case listkind::Preisliste:
        checkExists(data, QStringLiteral("SELECT NR FROM PREISLST WHERE NR = ?"), a.number,
                    QStringLiteral("Die Preisliste %1 gibt es nicht."));
        break;
    case listkind::LaufzettelJumbo:
        checkExists(data, QStringLiteral("SELECT NR FROM JUMBO WHERE NR = ?"), a.number,
                    QStringLiteral("Den Jumbo %1 gibt es nicht."));
        break;
    case listkind::Briefe:
        checkExists(data, QStringLiteral("SELECT NR FROM BRIEFE WHERE NR = ?"), a.number,
                    QStringLiteral("Den Brief %1 gibt es nicht."));
        break;
    case listkind::TechnikerProvision:
        // No number: every technician (between the short names in numberFrom, numberTo).
        if (a.number != 0)
            checkExists(data, QStringLiteral("SELECT NR FROM TECHNIKER WHERE NR = ?"), a.number,
                        QStringLiteral("Den Techniker %1 gibt es nicht."));
        break;
    default:
        break;
    }
}

}
