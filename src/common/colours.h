#pragma once
#include <QColor>

namespace velmo {

// Colours as the options and the database store them: Windows colour integers. An RGB colour holds
// red in the low byte, green in the second and blue in the third (0x00BBGGRR). A system colour is
// 0x80000000 + n (older texts hold the same as 0xFF000000 + n, often written as a negative number,
// e.g. -16777213 for n = 3); n is the Windows colour index and is shown with the current style's
// palette:
//
//   n   Windows name            palette role
//   0   scroll bar              Button
//   1   desktop                 Dark
//   2   active caption          Highlight
//   3   inactive caption        inactive Highlight
//   4   menu                    Window
//   5   window                  Base
//   6   window frame            Shadow
//   7   menu text               WindowText
//   8   window text             Text
//   9   caption text            HighlightedText
//   10  active border           Window
//   11  inactive border         Window
//   12  application workspace   Dark
//   13  highlight               Highlight
//   14  highlighted text        HighlightedText
//   15  button face             Button
//   16  button shadow           Mid
//   17  grey text               disabled Text
//   18  button text             ButtonText
//   19  inactive caption text   inactive HighlightedText
//   20  button highlight        Light
//   21  3D dark shadow          Shadow
//   22  3D light                Midlight
//   23  tool tip text           ToolTipText
//   24  tool tip background     ToolTipBase
//   26  hot-tracked item        Link
//   27  active caption gradient Highlight
//   28  inactive caption grad.  inactive Highlight
//   29  menu highlight          Highlight
//   30  menu bar                Window
// Any other n is black, as Windows answers for an unknown index. Values with another high byte
// (0x01xxxxxx, a palette index on Windows) are read by their low three bytes.
QColor colourFromWindows(qint64 value);

// The RGB colour integer of a colour (alpha is dropped).
qint64 colourToWindows(const QColor &colour);

// True for 0x80000000 + n and 0xFF000000 + n in either the signed or the unsigned form.
bool isWindowsSystemColour(qint64 value);

}
