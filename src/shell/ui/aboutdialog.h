#pragma once
#include <QDialog>

namespace velmo {

struct ProgramInfo;
class TdmAllData;

// The window "Info": the program's name and version, the versions of Qt and of the database engine, and
// where the data lives. Labels `lblProgramm`, `lblVersion`, `lblQt`, `lblFirebird`, `lblDatenordner`,
// `lblDatenbank`; "OK" closes it.
class TfrmInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInfo(const ProgramInfo &info, QWidget *parent = nullptr);
};

// Shows "Info" modally for this run's connection and folders.
void showAboutWindow(QWidget *parent, TdmAllData &data);

}
