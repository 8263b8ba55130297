// The program's entry: the Qt application object, the desktop's dialogs, then the start-up,
// which runs the event loop until Beenden ends the process.
#include <QApplication>

#include "platform/gui/qt_services.h"
#include "ui/hauptprogramm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallQtServices();
  Hauptprogramm();
}
