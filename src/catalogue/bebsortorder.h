#pragma once
#include <QString>

namespace velmo {

// Sorting of the service list by a click on a column title. The window keeps one sort code, 0 when it
// opens: column index × 10, plus 1 for descending. A click sorts descending when the previous code was
// even, ascending when it was odd, whatever column that was — so the first click sorts descending and
// clicks alternate.
int nextBebSortCode(int previousCode, int column);

// The ORDER BY text of a sort code; "NR" for a column without a sort.
QString bebOrderBy(int sortCode);

}
