// The program's entry: the Qt application object, the desktop's dialogs, then the start-up,
// which runs the event loop until Beenden ends the process.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gui/qt_services.h"
#include "ui/hauptprogramm.h"

namespace {

// While the application object is being made, Qt's platform plugin may find no display; it
// then warns in several lines and aborts with a core dump. We say it in one line and end.
void StartMeldungen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs("Velmora: Keine Bildschirmanzeige erreichbar, das Programm kann nicht starten.\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  // The platform plugin's own lines about the missing display are said by the line above.
  if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(StartMeldungen);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  InstallQtServices();
  Hauptprogramm();
}
