/*
 * Defines the text template record search as one static definition, returned by reference.
 */
#include "documents/searches.h"

namespace velmo::searchdefs {

const TOpenRecordData &textTemplates()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT NR, BEZEICHNUNG, TEXT FROM TEXTVORLAGEN ORDER BY BEZEICHNUNG"),
        {}, QStringLiteral("100,200"), 0, true, false};
    return d;
}

}
