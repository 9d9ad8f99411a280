#pragma once
#include <QStringList>
#include <QTextStream>

namespace velmo::updater {

class TWebUpdate;

// The updater without its window, for a nightly job:
//   velmowu --check     lists the updates that apply; exit code 0 when there is none, 10 when there are some
//   velmowu --install   installs them; exit code 0 only when every item ended "OK"
//   --server ADDRESS    the update server instead of the one in the settings
// Exit code 1 when the list cannot be fetched, 2 for a wrong command line.
class UpdaterCommandLine
{
public:
    static constexpr int kNothingToDo = 0;
    static constexpr int kUpdatesFound = 10;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    static bool isCommand(const QStringList &arguments);

    UpdaterCommandLine(TWebUpdate &update, QTextStream &out, QTextStream &err)
        : m_update(update), m_out(out), m_err(err)
    {
    }
    // `arguments` without the program name.
    int run(const QStringList &arguments);

private:
    int check();
    int install();
    void listRelevant();

    TWebUpdate &m_update;
    QTextStream &m_out;
    QTextStream &m_err;
};

}
