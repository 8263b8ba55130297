// The program's entry: the Qt application object, the desktop's dialogs, then the start-up,
// which runs the event loop until Beenden ends the process.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gui/qt_services.h"
#include "ui/hauptprogramm.h"

namespace {

// What the platform plugin said while the application object was being made.
std::string pluginMeldungen;

// While the application object is being made, Qt's platform plugin may fail; it then warns
// in several lines and aborts with a core dump. Where no display can be reached we say so in
// one line; where one is set and the toolkit still fails (a missing library, say), the
// plugin's own lines follow ours, since they name the cause.
void StartMeldungen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const bool plugin = context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
  if (type == QtFatalMsg) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool keineAnzeige = (!display || !*display) && (!wayland || !*wayland);
    if (keineAnzeige || pluginMeldungen.find("could not connect to display") != std::string::npos) {
      std::fputs("Velmora: Keine Bildschirmanzeige erreichbar, das Programm kann nicht starten.\n",
                 stderr);
    } else {
      std::fputs("Velmora: Die grafische Oberfläche konnte nicht gestartet werden.\n", stderr);
      std::fputs(pluginMeldungen.c_str(), stderr);
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (plugin) {
    pluginMeldungen += text.toLocal8Bit().toStdString() + "\n";
    return;
  }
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
