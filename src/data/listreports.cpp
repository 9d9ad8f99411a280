/*
 * Keeps one list printer for the whole program in a function-local static and routes each list
 * print to it. With none installed, a print makes and delivers nothing.
 */
#include "data/listreports.h"

namespace velmo {

namespace {
std::shared_ptr<ListReports> &installed()
{
    static std::shared_ptr<ListReports> reports;
    return reports;
}
}

void setListReports(std::shared_ptr<ListReports> reports)
{
    installed() = std::move(reports);
}

ListReports *listReports()
{
    return installed().get();
}

bool printList(int kind, const ListArguments &arguments)
{
    return printListTo(kind, arguments, ListOutput::AsOptionSays).made;
}

ListOutcome printListTo(int kind, const ListArguments &arguments, ListOutput output)
{
    ListReports *reports = listReports();
    // A default ListOutcome has made and delivered false.
    return reports ? reports->print(kind, arguments, output) : ListOutcome{};
}

}
