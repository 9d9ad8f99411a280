#pragma once
#include <QString>
#include <QStringList>

namespace velmo {

// The options every new user starts with, in their stored order.
QString defaultOptionsText();
// Read-only rights on every module.
QString defaultRightsText();
// The same modules with read and write rights ("11").
QString fullRightsText();

// The 21 panel colour option names, panel by panel and part by part.
QStringList panelColourOptionNames();

}
