#pragma once

namespace velmo {

// The report kinds of the report form (reports/tfrmqreps.h). Callers name a kind by these constants; the
// numbers are the ones the laboratory's options and the command line (`--report 4`) know.

// The document reports: each prints the documents of one selection.
namespace reportkind {
inline constexpr int Angebot = 3;
inline constexpr int Rechnung = 4;            // invoices and credit notes
inline constexpr int Konformitaet = 5;        // declaration of conformity
inline constexpr int Kulanz = 14;
inline constexpr int Materialnachweis = 17;   // material certificate
inline constexpr int Auftrag = 20;
inline constexpr int Garantie = 21;           // guarantee
inline constexpr int Laufzettel = 27;         // technician job sheet of one order
inline constexpr int Kostennachweis = 33;     // cost statement (documents of any kind)
inline constexpr int Differenzblatt = 34;     // difference sheet (any kind)
inline constexpr int Patientenanteil = 35;    // patient share (any kind)
inline constexpr int KurzRechnung = 40;       // the short forms
inline constexpr int KurzAngebot = 41;
inline constexpr int KurzAuftrag = 42;
inline constexpr int KurzKulanz = 43;
// The revenue statistics: they print the figures computed for the session (reports/revenuereports.h).
inline constexpr int JahresUmsatz = 19;       // revenue per month of a year, customers or technicians
inline constexpr int UmsatzKunden = 24;       // customers' revenue of a period
inline constexpr int UmsatzTechniker = 26;    // technicians' revenue of a period
inline constexpr int Umsatzstatistik = 32;    // revenue per catalogue service
}

// The composites: a document with its papers in one run.
namespace compositekind {
inline constexpr int RechnungMitPapieren = 0;                   // invoice, declaration, material certificate
inline constexpr int RechnungMitPapierenUndKostennachweis = 1;  // the same, then the cost statement
inline constexpr int RechnungMitKostennachweis = 2;
inline constexpr int AngebotMitKostennachweis = 36;
inline constexpr int AuftragMitKostennachweis = 37;
inline constexpr int KulanzMitKostennachweis = 38;
}

// The printed lists and journals (data/listreports.h prints them; reports/listkinds.cpp holds each one's
// entry: name, layout, command-line name and arguments).
namespace listkind {
inline constexpr int Sammelrechnung = 6;        // collective statement (one per customer)
inline constexpr int Kundenliste = 7;
inline constexpr int Technikerliste = 8;
inline constexpr int Bestandsliste = 11;        // stock list
inline constexpr int Jumbos = 12;               // bundle list
inline constexpr int LaufzettelJumbo = 13;      // job sheet of one bundle
inline constexpr int BEBListe = 15;             // catalogue list
inline constexpr int TechnikerProvision = 16;   // commission statement
inline constexpr int Briefe = 18;               // one letter
inline constexpr int MaterialListe = 25;
inline constexpr int Preisliste = 28;
inline constexpr int Kassenbuch = 29;
inline constexpr int Bestellliste = 30;         // order list
inline constexpr int WEAJournal = 31;           // goods journal
inline constexpr int Goldbuch = 39;
}

}
