#pragma once
#include <QWidget>

class QLabel;

namespace velmo {

// The borderless window shown while the program starts; its line tells the current step.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    TfrmSplash();
    void showStep(int step);
    static QString stepText(int step);

private:
    QLabel *m_info;
};

}
