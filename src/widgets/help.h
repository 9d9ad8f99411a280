#pragma once
#include <QString>

namespace velmo {

class TfrmHilfe;

// Opens a help topic, named as "velmodental.chm::/html/<page>.html", in the program's help window
// (TfrmHilfe): one window for the whole program, raised when it is already open. Every window's
// "Hilfe" goes through here. A topic whose page the user guide lacks shows the guide's index and is
// written to the trace log.
void showHelpTopic(const QString &topic);

// The page a topic names: "velmodental.chm::/html/kunden.html" gives "kunden.html"; a plain page name
// ("kunden.html") is taken as it is. Empty when the topic names no page.
QString helpPageName(const QString &topic);
// Whether the user guide has the page.
bool helpPageExists(const QString &page);
// The user guide's pages, as shipped with the program.
QString helpFolder();  // ":/help/"
constexpr const char *kHelpIndexPage = "index.html";

// The help window while it is open; null otherwise.
TfrmHilfe *helpWindow();

}
