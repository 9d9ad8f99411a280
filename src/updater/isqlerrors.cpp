#include "updater/isqlerrors.h"

namespace velmo::updater {

namespace {

bool startsBlock(const QString &line) { return line.startsWith(QLatin1String("Statement failed, SQLSTATE")); }

bool tolerated(const QStringList &block)
{
    if (block.size() < 2 || block.at(1).trimmed() != QLatin1String("unsuccessful metadata update"))
        return false;
    for (const QString &line : block)
        if (line.contains(QLatin1String(" already exists")))
            return true;
    return false;
}

}

IsqlErrorScan scanIsqlErrors(const QStringList &lines)
{
    IsqlErrorScan scan;
    QStringList block;
    const auto endBlock = [&] {
        if (block.isEmpty())
            return;
        if (tolerated(block))
            ++scan.toleratedBlocks;
        else
            scan.errorLines << block;
        block.clear();
    };
    for (const QString &line : lines) {
        if (startsBlock(line)) {
            endBlock();
            block << line;
        } else if (!block.isEmpty()) {
            block << line;
        } else if (!line.trimmed().isEmpty()) {
            scan.errorLines << line;
        }
    }
    endBlock();
    return scan;
}

}
