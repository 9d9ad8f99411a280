#pragma once
#include "reports/bandreport.h"
#include "reports/reportdata.h"
#include "reports/reportsettings.h"

#include <functional>

namespace velmo {

class PriceLookup;

// What a layout needs besides its rows.
struct LayoutContext {
    const ReportLabData &lab;
    const ReportSettings &settings;
    DocumentReportReader &reader;
    PriceLookup *prices = nullptr;  // list prices of cost-statement combinations
};

// The typography of the reports.
namespace fonts {
inline const FontStyle kBody{9.0};
inline const FontStyle kBodyBold{9.0, true};
inline const FontStyle kSmall{7.5};
inline const FontStyle kSmallBold{7.5, true};
inline const FontStyle kHead{8.0, true};
inline const FontStyle kAddress{10.0};
inline const FontStyle kTitle{15.0, true};
inline const FontStyle kSubtitle{11.0, true};
inline const FontStyle kFooter{7.0};
inline const FontStyle kOwnAddress{6.5, false, false, true};
}

inline const QColor kGrey(0x55, 0x55, 0x55);
inline const QColor kRuleGrey(0xaa, 0xaa, 0xaa);
inline const QColor kShade(0xee, 0xee, 0xee);
inline const QColor kBlue(0x00, 0x33, 0xcc);

// What the bottom line of a page shows: "Seite n" and, while a group runs, its subtotal.
struct FooterLine {
    QString page;
    QString subtotal;         // amount; empty: no "Zwischensumme:"
    bool pageOnTheRight = false;  // the subtotal then moves left of it
};

// The parts every layout shares: the logo on top of every page, the laboratory's footer grid of twelve
// texts at the bottom, the own address line above the address field, the customer block and the
// "Made in Germany" mark.
class PageFurniture
{
public:
    PageFurniture(const ReportLabData &lab, const ReportSettings &settings) : m_lab(lab), m_settings(settings) {}

    const ReportLabData &lab() const { return m_lab; }
    // "USt-IdNr.: DE…", else "Steuernummer: …"; empty when the laboratory has neither.
    QString taxNumberLine() const;

    static constexpr double kLogoHeight = mm(27);
    // The logo (stretched over the whole width when the lab says so), or without one the lab's name as a
    // letterhead unless the paper is preprinted.
    Band logoBand() const;
    // The page footer: the line given by `line`, then the twelve texts in four columns (column 4 only
    // when `column4`; all blank on preprinted paper).
    Band footerBand(std::function<FooterLine()> line, bool column4) const;

    void paintOwnAddress(BandCanvas &canvas, double x, double y, double width) const;
    // ANREDE TITEL / NAME / STRASSE / PLZ ORT; returns the height used.
    double paintCustomerBlock(BandCanvas &canvas, double x, double y, const DocumentHeader &header,
                              const FontStyle &font = fonts::kAddress) const;
    static QStringList customerLines(const DocumentHeader &header);
    void paintMadeInGermany(BandCanvas &canvas, double x, double y) const;

    // "Ort, den dd.MM.yyyy" and a line for the signature with "Unterschrift" under it; returns the height.
    double paintPlaceDateSignature(BandCanvas &canvas, double y) const;

private:
    const ReportLabData &m_lab;
    const ReportSettings &m_settings;
};

}
