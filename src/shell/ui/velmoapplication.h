#pragma once
#include <QApplication>

namespace velmo {

// The program's application object. No exception crosses the event loop: one that escapes an event
// handler ends here, is traced and shown with the common error message, and the program goes on.
class TVelmoApplication : public QApplication
{
    Q_OBJECT
public:
    TVelmoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

}
