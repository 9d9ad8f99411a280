#include "shell/mainlists.h"

namespace velmo {

namespace {

ListColumn plain(const char *name, const char *heading)
{
    return {QLatin1String(name), QString::fromUtf8(heading), ColumnFormat::Plain};
}

ListColumn formatted(const char *name, const char *heading, ColumnFormat format)
{
    return {QLatin1String(name), QString::fromUtf8(heading), format};
}

// The quote, order and goodwill lists look alike; `link` is the column naming the source document.
// Documents stay listed when their customer was deleted (the customer columns are then empty).
ListQuery documentList(const QString &table, const QString &alias, const QString &link, const ListFilter &filter)
{
    ListQuery q;
    q.select = QStringLiteral("SELECT %1.NR, %2K.KRZ AS KUNDENKRZ, K.NAME AS KUNDENNAME, %1.PATIENTENNAME AS PATIENT, "
                              "%1.GEDRUCKTAM, %1.NETTOSUMME FROM %3 %1 LEFT JOIN KUNDEN K ON (%1.KUNDENNR = K.NR)")
                   .arg(alias, link.isEmpty() ? QString() : alias + QLatin1Char('.') + link + QStringLiteral(", "), table);
    q.columns << plain("NR", "Nr");
    if (link == QLatin1String("ANGEBOTSNR"))
        q.columns << plain("ANGEBOTSNR", "Angebot");
    else if (!link.isEmpty())
        q.columns << plain("AUFTRAGSNR", "Auftrag");
    q.columns << plain("KUNDENKRZ", "Kürzel") << plain("KUNDENNAME", "Kunde") << plain("PATIENT", "Patient")
              << formatted("GEDRUCKTAM", "Gedruckt am", ColumnFormat::Date)
              << formatted("NETTOSUMME", "Netto", ColumnFormat::Currency);
    if (filter.recentDays > 0) {
        q.select += QStringLiteral(" WHERE (%1.ANGELEGTAM > ?)").arg(alias);
        q.params << filter.today.addDays(-filter.recentDays);
    }
    q.defaultOrder = alias + QStringLiteral(".NR DESCENDING");
    return q;
}

}

ListQuery listQuery(ListPage page, const ListFilter &filter)
{
    ListQuery q;
    switch (page) {
    case ListPage::Kunden:
        q.select = QStringLiteral(
            "SELECT KUNDEN.NR, KUNDEN.KRZ, ANREDEN.BEZEICHNUNG AS ANREDE, TITEL.BEZEICHNUNG AS TITEL, KUNDEN.NAME, "
            "KUNDEN.STRASSE, KUNDEN.PLZ, KUNDEN.ORT, KUNDEN.TEL1 AS TELEFON, KUNDEN.KZVNR, KUNDEN.ZANR "
            "FROM KUNDEN LEFT OUTER JOIN TITEL ON (KUNDEN.TITEL = TITEL.NR) "
            "LEFT OUTER JOIN ANREDEN ON (KUNDEN.ANREDE = ANREDEN.NR)");
        q.columns = {plain("NR", "Nr"), plain("KRZ", "Kürzel"), plain("ANREDE", "Anrede"), plain("TITEL", "Titel"),
                     plain("NAME", "Name"), plain("STRASSE", "Straße"), plain("PLZ", "PLZ"), plain("ORT", "Ort"),
                     plain("TELEFON", "Telefon"), plain("KZVNR", "KZV-Nr."), plain("ZANR", "ZA-Nr.")};
        q.defaultOrder = QStringLiteral("KUNDEN.KRZ");
        break;
    case ListPage::Techniker:
        q.select = QStringLiteral(
            "SELECT TECHNIKER.NR, TECHNIKER.KRZ, ANREDEN.BEZEICHNUNG AS ANREDE, TECHNIKER.NAME, TECHNIKER.VORNAME, "
            "TECHNIKER.STRASSE, TECHNIKER.PLZ, TECHNIKER.ORT, TECHNIKER.TEL1 "
            "FROM TECHNIKER LEFT OUTER JOIN ANREDEN ON TECHNIKER.ANREDENR = ANREDEN.NR");
        q.columns = {plain("NR", "Nr"), plain("KRZ", "Kürzel"), plain("ANREDE", "Anrede"), plain("NAME", "Name"),
                     plain("VORNAME", "Vorname"), plain("STRASSE", "Straße"), plain("PLZ", "PLZ"), plain("ORT", "Ort"),
                     plain("TEL1", "Telefon")};
        q.defaultOrder = QStringLiteral("TECHNIKER.KRZ");
        break;
    case ListPage::Angebote:
        return documentList(QStringLiteral("ANGEBOT"), QStringLiteral("A"), QString(), filter);
    case ListPage::Auftraege:
        return documentList(QStringLiteral("AUFTRAG"), QStringLiteral("A"), QStringLiteral("ANGEBOTSNR"), filter);
    case ListPage::Kulanzen:
        return documentList(QStringLiteral("KULANZ"), QStringLiteral("U"), QStringLiteral("AUFTRAGSNR"), filter);
    case ListPage::Rechnungen:
        q.select = QStringLiteral(
            "SELECT R.NR, R.AUFTRAGSNR AS AUFTRAG, K.KRZ AS KUNDENKRZ, K.NAME AS KUNDENNAME, R.PATIENTENNAME AS PATIENT, "
            "R.GEDRUCKTAM, R.SRGEDRUCKTAMUM, R.CONVERTIERTAM, R.NETTOSUMME "
            "FROM RECHNUNG R LEFT JOIN KUNDEN K ON (R.KUNDENNR = K.NR)");
        if (filter.hideCollectiveInvoices)
            q.select += QStringLiteral(" WHERE (R.SRGEDRUCKTAMUM IS NULL)");
        q.columns = {plain("NR", "Nr"), plain("AUFTRAG", "Auftrag"), plain("KUNDENKRZ", "Kürzel"),
                     plain("KUNDENNAME", "Kunde"), plain("PATIENT", "Patient"),
                     formatted("GEDRUCKTAM", "Gedruckt am", ColumnFormat::Date),
                     plain("SRGEDRUCKTAMUM", "Sammelrechnung"),
                     formatted("CONVERTIERTAM", "Gutschrift am", ColumnFormat::Date),
                     formatted("NETTOSUMME", "Netto", ColumnFormat::Currency)};
        q.defaultOrder = QStringLiteral("R.NR DESCENDING");
        break;
    case ListPage::Briefe:
        q.select = QStringLiteral("SELECT NR, BEZEICHNUNG, ABSENDER, ADRESSAT, BETREFF, DATUM FROM BRIEFE");
        q.columns = {plain("NR", "Nr"), plain("BEZEICHNUNG", "Bezeichnung"), plain("ABSENDER", "Absender"),
                     plain("ADRESSAT", "Adressat"), plain("BETREFF", "Betreff"),
                     formatted("DATUM", "Datum", ColumnFormat::Date)};
        q.defaultOrder = QStringLiteral("NR DESCENDING");
        break;
    case ListPage::OffenePosten:
        // An invoice is open for its gross total less the credit notes that name it and its payments; due the
        // customer's payment target after its date as printed (the number's day, else the day it was printed,
        // else the day it was made).
        q.select = QStringLiteral(
            "SELECT NR, RECHNUNG, KUNDENKRZ, KUNDENNAME, DATUM, DATEADD(DAY, ZIEL, DATUM) AS FAELLIG, "
            "MAXVALUE(0, DATEDIFF(DAY, DATEADD(DAY, ZIEL, DATUM), CAST(? AS DATE))) AS UEBERFAELLIG, OFFEN, MAHNSTUFE FROM ("
            "SELECT R.NR, COALESCE(NULLIF(TRIM(R.SCHEINNR), ''), R.NR) AS RECHNUNG, K.KRZ AS KUNDENKRZ, K.NAME AS KUNDENNAME, "
            "CASE WHEN NULLIF(TRIM(R.SCHEINNR), '') IS NOT NULL THEN R.SCHEINDATUM "
            "ELSE CAST(COALESCE(R.GEDRUCKTAM, R.ANGELEGTAM) AS DATE) END AS DATUM, COALESCE(K.ZAHLUNGSZIEL, 0) AS ZIEL, "
            "ROUND(COALESCE(R.BRUTTOSUMME, 0) + COALESCE(G.BETRAG, 0) - COALESCE(Z.BETRAG, 0), 2) AS OFFEN, "
            "CASE M.STUFE WHEN 1 THEN 'Zahlungserinnerung' WHEN 2 THEN '1. Mahnung' WHEN 3 THEN '2. Mahnung' END AS MAHNSTUFE "
            "FROM RECHNUNG R LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR "
            "LEFT JOIN (SELECT GUTSCHRIFTZU, SUM(BRUTTOSUMME) AS BETRAG FROM RECHNUNG WHERE CONVERTIERTAM IS NOT NULL "
            "AND GUTSCHRIFTZU IS NOT NULL GROUP BY GUTSCHRIFTZU) G ON G.GUTSCHRIFTZU = R.NR "
            "LEFT JOIN (SELECT RECHNUNGNR, SUM(BETRAG) AS BETRAG FROM ZAHLUNG GROUP BY RECHNUNGNR) Z ON Z.RECHNUNGNR = R.NR "
            "LEFT JOIN (SELECT RECHNUNGNR, MAX(STUFE) AS STUFE FROM MAHNUNG GROUP BY RECHNUNGNR) M ON M.RECHNUNGNR = R.NR "
            "WHERE R.CONVERTIERTAM IS NULL) OP WHERE OP.OFFEN > 0");
        q.params << filter.today;
        q.columns = {plain("NR", "Nr"), plain("RECHNUNG", "Rechnung"), plain("KUNDENKRZ", "Kürzel"),
                     plain("KUNDENNAME", "Kunde"), formatted("DATUM", "Datum", ColumnFormat::Date),
                     formatted("FAELLIG", "Fällig am", ColumnFormat::Date), plain("UEBERFAELLIG", "Tage überfällig"),
                     formatted("OFFEN", "Offen", ColumnFormat::Currency), plain("MAHNSTUFE", "Mahnstufe")};
        q.defaultOrder = QStringLiteral("7 DESCENDING, 1");  // the longest overdue first
        break;
    case ListPage::Kassenbuch:
        q.select = QStringLiteral(
            "SELECT KB.SATZNR, KB.DATUM, "
            "CASE WHEN KB.BETRAG >= 0 THEN KB.BETRAG END AS EINNAHMEN, "
            "CASE WHEN KB.BETRAG < 0 THEN -KB.BETRAG END AS AUSGABEN, "
            "KB.GEGENKONTO, KB.BELEGNR, KB.USTSATZ AS \"UST-SATZ\", KB.TEXT "
            "FROM KASSENBUCH KB WHERE (KB.DATUM >= ?) AND (KB.DATUM <= ?)");
        q.params << filter.cashBookFrom << filter.cashBookTo;
        // The cash book keeps the column titles the laboratory knows from its books.
        q.columns = {plain("SATZNR", "SATZNR"), formatted("DATUM", "DATUM", ColumnFormat::Date),
                     formatted("EINNAHMEN", "EINNAHMEN", ColumnFormat::Amount),
                     formatted("AUSGABEN", "AUSGABEN", ColumnFormat::Amount), plain("GEGENKONTO", "GEGENKONTO"),
                     plain("BELEGNR", "BELEGNR"), formatted("UST-SATZ", "UST-SATZ", ColumnFormat::Percent),
                     plain("TEXT", "TEXT")};
        q.defaultOrder = QStringLiteral("KB.DATUM, KB.SATZNR");
        break;
    }
    return q;
}

QString emptyListNounForOpen(ListPage page)
{
    switch (page) {
    case ListPage::Kunden: return QStringLiteral("Kunden");
    case ListPage::Techniker: return QStringLiteral("Techniker");
    case ListPage::Angebote: return QStringLiteral("Angebot");
    case ListPage::Auftraege: return QStringLiteral("Auftrag");
    case ListPage::Rechnungen: return QStringLiteral("Rechnung");
    case ListPage::Kulanzen: return QStringLiteral("Kulanz");
    case ListPage::Briefe: return QStringLiteral("Brief");
    case ListPage::Kassenbuch: return QStringLiteral("Kassenbuch-Eintrag");
    case ListPage::OffenePosten: return QStringLiteral("Rechnung");
    }
    return QString();
}

QString emptyListNounForDelete(ListPage page)
{
    switch (page) {
    case ListPage::Kunden: return QStringLiteral("Kunden");
    case ListPage::Techniker: return QStringLiteral("Techniker");
    case ListPage::Angebote: return QStringLiteral("Angebote");
    case ListPage::Auftraege: return QStringLiteral("Aufträge");
    case ListPage::Rechnungen: return QStringLiteral("Rechnungen");
    case ListPage::Kulanzen: return QStringLiteral("Kulanzen");
    case ListPage::Briefe: return QStringLiteral("Briefe");
    case ListPage::Kassenbuch: return QStringLiteral("Kassenbuch-Eintrag");
    case ListPage::OffenePosten: return QStringLiteral("Rechnungen");
    }
    return QString();
}

bool isListPage(int page)
{
    return (page >= int(ListPage::Kunden) && page <= int(ListPage::Kassenbuch)) || page == int(ListPage::OffenePosten);
}

TBelegType belegTypeOf(ListPage page)
{
    switch (page) {
    case ListPage::Angebote: return TBelegType::btAngebot;
    case ListPage::Auftraege: return TBelegType::btAuftrag;
    case ListPage::Kulanzen: return TBelegType::btKulanz;
    default: return TBelegType::btRechnung;
    }
}

bool isDocumentPage(ListPage page)
{
    return page == ListPage::Angebote || page == ListPage::Auftraege || page == ListPage::Rechnungen
           || page == ListPage::Kulanzen;
}

QList<PrintMenuItem> printMenuItems(ListPage page)
{
    QList<PrintMenuItem> items;
    for (const PrintMenuEntry &entry : printMenuEntries(belegTypeOf(page), PrintPlace::List))
        items.append({entry.text, entry.enabled, entry.item});
    return items;
}

int moduleButtonIndex(int row, int column)
{
    return row * 5 + column - 6;
}

}
