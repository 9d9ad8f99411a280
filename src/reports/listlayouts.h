#pragma once
#include "data/fb/row.h"
#include "data/listreports.h"
#include "reports/pagefurniture.h"

#include <QColor>
#include <cmath>
#include <memory>

namespace velmo {

class TdmAllData;

// What a list layout needs: the lab data and options of the run, the database and the session GUID
// under which the stock and the gold book are gathered.
struct ListContext {
    const ReportLabData &lab;
    const ReportSettings &settings;
    TdmAllData &data;
    qint64 sessionGuid = 0;
};

// A column of a list: its head, its width and how its cells align.
struct ReportColumn {
    QString head;
    double width = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

// The frame every list shares: the logo on top of every page, the footer grid with "Seite n" at the
// bottom, the user's margins.
class ListFrame
{
public:
    explicit ListFrame(const ListContext &context);
    BandReport report;
    PageFurniture furniture;
    const ListContext &context;
};

// A band with the lines of a heading: the first in the title font, the others in the body font.
Band headingBand(const QStringList &lines);
// The column heads with a rule under them.
Band columnHeadsBand(const QList<ReportColumn> &columns);
// One line of cells; `roles` (optional) names the cells for tests.
void paintCells(BandCanvas &canvas, double y, const QList<ReportColumn> &columns, const QStringList &cells,
                const FontStyle &font = fonts::kBody, const QStringList &roles = {});
// The text shortened with "…" to fit the width (report units).
QString elided(const QString &text, const FontStyle &font, double width);
inline double cellHeight(const FontStyle &font = fonts::kBody) { return lineHeight(font) + mm(1.2); }

// The layouts of the lists and journals. Each reads its rows with bound values.
ReportDocument layoutCustomerList(const ListContext &context);                                 // 7
ReportDocument layoutTechnicianList(const ListContext &context);                               // 8
ReportDocument layoutStockList(const ListContext &context, bool orderList);                    // 11, 30
ReportDocument layoutBundleList(const ListContext &context);                                   // 12
ReportDocument layoutBundleJobSheet(const ListContext &context, int jumboNr);                  // 13
ReportDocument layoutCatalogueList(const ListContext &context);                                // 15
ReportDocument layoutCommissionStatement(const ListContext &context, const ListArguments &a);  // 16
ReportDocument layoutLetter(const ListContext &context, int letterNr);                         // 18
ReportDocument layoutMaterialList(const ListContext &context);                                 // 25
ReportDocument layoutPriceList(const ListContext &context, const ListArguments &a);            // 28
ReportDocument layoutCashBook(const ListContext &context, const ListArguments &a);             // 29
ReportDocument layoutGoodsJournal(const ListContext &context, const ListArguments &a);         // 31
ReportDocument layoutGoldBook(const ListContext &context, const ListArguments &a);             // 39
ReportDocument layoutCollectiveStatement(const ListContext &context, const ListArguments &a);  // 6

// The layout of a list kind (listkind::…), as its entry in listKinds() (reports/listkinds.h) names it.
ReportDocument layoutListKind(const ListContext &context, int kind, const ListArguments &a);
// Throws ReportError (German) when the arguments do not make the list: a period without both days or
// ending before it starts, a price list, bundle, letter or technician that is not there, a gold book
// without alloys.
void checkListArguments(TdmAllData &data, int kind, const ListArguments &a);

// Fixed-point money with four decimals, as the statements add up their totals.
class Money4
{
public:
    void add(double value) { m_units += qint64(std::llround(value * 10000.0)); }
    double value() const { return double(m_units) / 10000.0; }
    void clear() { m_units = 0; }

private:
    qint64 m_units = 0;
};

// The status of a stock-list line: "OK" above 1.1 × the minimum, "Vormerken" above the minimum,
// "Bestellen" at or below it; with the line's colour.
struct StockStatus {
    QString text;
    QColor colour;
};
StockStatus stockStatus(double stock, double minimum);

}
