#pragma once
#include <QDate>
#include <QList>
#include <QString>

namespace velmo {

// The printed lists and journals, by their report kind.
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

// What a list prints, as typed values; the report engine binds them into its own statements. Which
// fields a kind reads:
//   6  from, to, ids (customer numbers)           16 number (technician; 0 every technician between the
//                                                    short names numberFrom, numberTo), from, to
//   13 number (bundle)                            18 number (letter)
//   28 number (price list), numberFrom, numberTo  29 from, to
//   31 numberFrom, numberTo, from, to             39 ids (alloys' SATZNR), from, to, pageBreak
// Date ranges include their last day; empty catalogue-number bounds are open.
struct ListArguments {
    QDate from{};
    QDate to{};
    QString numberFrom{};
    QString numberTo{};
    int number = 0;
    QList<int> ids{};
    bool pageBreak = false;
};

// Where a list goes: as the option PrintPreview says, or always to the preview or the printer.
enum class ListOutput { AsOptionSays, Preview, Printer };

// What became of a list print.
struct ListOutcome {
    bool made = false;       // the list was made (failures are shown to the user)
    bool delivered = false;  // printed, or saved as a PDF from the preview
};

// What prints lists (the report form).
class ListReports
{
public:
    virtual ~ListReports() = default;
    virtual ListOutcome print(int kind, const ListArguments &arguments, ListOutput output) = 0;
};

}
