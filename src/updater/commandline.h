#pragma once
#include "updater/webupdate.h"

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace velmo::updater {

// The updater without its window, for a nightly job:
//   velmowu --check     lists the updates that apply; exit code 0 when there is none, 10 when there are some
//   velmowu --install   installs them; exit code 0 only when every item ended "OK"
//   --server ADDRESS    the update server instead of the one in the settings
// Exit code 1 when the list cannot be fetched or is refused (its signature), 2 for a wrong command line.
//
// And for the update publisher (no installation needed):
//   velmowu --make-key FILE         a new key pair: FILE (private key, PEM, mode 0600) and FILE.pub
//                                   (the public key, one line, as "[UpdateServer] PublicKey=" takes it)
//   velmowu --sign-list LIST FILE   writes LIST.sig, the signature of LIST with the private key FILE
// Exit code 0 when done, 1 when it failed, 2 for a wrong command line.
class UpdaterCommandLine
{
public:
    static constexpr int kNothingToDo = 0;
    static constexpr int kUpdatesFound = 10;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    static bool isCommand(const QStringList &arguments);
    static QString usage();

    // "--make-key" and "--sign-list": they need neither the installation nor a server.
    static bool isPublisherCommand(const QStringList &arguments);
    static int runPublisherCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

    UpdaterCommandLine(TWebUpdate &update, QTextStream &out, QTextStream &err)
        : m_update(update), m_out(out), m_err(err)
    {
    }
    // `arguments` without the program name.
    int run(const QStringList &arguments);

private:
    int check();
    int install();
    std::optional<int> fetchList();
    void listRelevant();

    TWebUpdate &m_update;
    QTextStream &m_out;
    QTextStream &m_err;
};

}
