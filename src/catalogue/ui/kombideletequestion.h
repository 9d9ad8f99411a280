#pragma once
#include <QDialog>

class QRadioButton;

namespace velmo {

// "Pos. löschen": what goes when a position with combination rows is deleted.
class TfrmDelPosUndKombi : public QDialog
{
    Q_OBJECT

public:
    enum Choice { OnlyPosition = 1000, OnlyCombinations = 1001, Both = 1002, Cancelled = 2 };

    // Any other value than the three choices preselects "Beleg-pos. und Kombi-Pos.".
    explicit TfrmDelPosUndKombi(int defaultSelection, QWidget *parent = nullptr);

    // The chosen option after OK; 2 after "Abbrechen".
    int Selection() const { return m_selection; }

    void done(int result) override;

private:
    QRadioButton *m_onlyPosition;
    QRadioButton *m_onlyCombinations;
    QRadioButton *m_both;
    int m_selection = Cancelled;
};

}
