#pragma once
#include <QByteArray>

namespace velmo {

struct EInvoice;

// The invoice in the UN/CEFACT Cross Industry Invoice syntax (D16B) of the European standard EN 16931:
// the XML a hybrid PDF carries as "factur-x.xml", UTF-8, indented with tabs.
QByteArray ciiXml(const EInvoice &invoice);

}
