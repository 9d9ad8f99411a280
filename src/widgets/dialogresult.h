#pragma once
#include <QDialog>

namespace velmo {

// What the calling operations of the search and range dialogs return: the modal results OK and Cancel.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

inline int modalResultOf(int dialogCode) { return dialogCode == QDialog::Accepted ? mrOk : mrCancel; }

}
