#pragma once
#include <QGroupBox>

class QButtonGroup;

namespace velmo {

// A framed group of radio buttons whose value is the index of the checked one (-1 when none is).
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString &title, const QStringList &items, QWidget *parent = nullptr);

    int itemIndex() const;
    // An index outside the items checks none.
    void setItemIndex(int index);

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup *m_buttons;
};

}
