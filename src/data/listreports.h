#pragma once
#include "data/reportkinds.h"

#include <QDate>
#include <QList>
#include <QString>

namespace velmo {

// What a list prints, as typed values; the report engine binds them into its own statements. Which
// fields a kind reads (listkind::…):
//   Sammelrechnung  from, to, ids (customer numbers)
//   TechnikerProvision  number (technician; 0 every technician between the short names numberFrom,
//                   numberTo), from, to
//   LaufzettelJumbo number (bundle)               Briefe      number (letter)
//   Preisliste      number (price list), numberFrom, numberTo
//   Kassenbuch      from, to                      WEAJournal  numberFrom, numberTo, from, to
//   Goldbuch        ids (alloys' SATZNR), from, to, pageBreak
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
