#pragma once
#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

namespace velmo {

// Only one copy of the program runs per installation and user. A second start asks the first one to
// bring its window to the front and ends. A lock left behind by a crashed run does not block.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstanceGuard(const QString &installationFolder, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this is the first instance; otherwise the running one has been asked to come forward.
    bool acquire();

signals:
    // Another start asked this instance to show its window.
    void raiseRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

}
