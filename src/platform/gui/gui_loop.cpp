// The toolkit's start, the waits of the main loop, timers and the terminate request.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>

#include "platform/gui/gui_p.h"

using namespace gui_detail;

namespace {

int64_t SteadyMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A single-shot timer set anew after every tick for the wait its schedule gives, so the
// ticks keep their rate on average though Qt waits whole milliseconds.
class QtTimer final : public TTimer {
 public:
  explicit QtTimer(double ticksPerSecond) : schedule(1000.0 / ticksPerSecond, SteadyMillis()) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
      schedule.Ticked(SteadyMillis());
      timer.start(schedule.Wait(SteadyMillis()));
      Emit(TimerTick, this, ++ticks_);
    });
    timer.start(schedule.Wait(SteadyMillis()));
  }
  QTimer timer;
  TickSchedule schedule;
};

}  // namespace

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminateSignal(int) {
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// SIGTERM and SIGINT become an AppTerminate event: the handler only writes to a pipe,
// the main thread reads it through the event loop.
void WatchTerminateSignals() {
  if (signalPipe[0] >= 0) return;
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char buffer[64];
    bool any = false;
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) any = true;
    if (any) Emit(AppTerminate, nullptr);
  });
  struct sigaction action {};
  action.sa_handler = OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool systemWaitRunning = false;
constexpr int kLongestSystemWaitMs = 20;

}  // namespace

bool LoadToolkitTranslations(const std::string& folder) {
  static QTranslator* loaded = nullptr;
  if (loaded) {
    QCoreApplication::removeTranslator(loaded);
    delete loaded;
    loaded = nullptr;
  }
  const QString file = QDir(ToQt(folder)).filePath(QStringLiteral("qtbase_de.qm"));
  auto translator = std::make_unique<QTranslator>();
  if (folder.empty() || !QFileInfo(file).isFile() || !translator->load(file)) return false;
  loaded = translator.release();
  QCoreApplication::installTranslator(loaded);
  return true;
}

void InitGui() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "velmora";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // The windows are laid out in fixed pixels for a 9-point Arial-sized font; the desktop's
  // default font is wider and would wrap or cut their labels. Liberation Sans has Arial's
  // metrics.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(9);
  QApplication::setFont(font);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  // The whole interface is German, so are the toolkit's dialogs where its translation is
  // installed.
  LoadToolkitTranslations(FromQt(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  // The end of the desktop session asks the program to end like a terminate signal.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                   [](QSessionManager&) { Emit(AppTerminate, nullptr); });
  WatchTerminateSignals();
}

int WaitNextEvent() {
  InitGui();
  // The main loop is the one place where no widget handler runs further up the stack:
  // widgets of freed gadgets can go now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  while (Events().Count() == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  SetCurrentEvent(*Events().Take());
  return CurrentEvent().id;
}

void WaitSystemEvent() {
  if (systemWaitRunning) return;
  InitGui();
  systemWaitRunning = true;
  // A wake-up of our own bounds the wait, so that a wait made before any timer runs (or
  // while no message comes) cannot hang the program.
  static QTimer* wakeUp = [] {
    auto* t = new QTimer(qApp);
    t->setSingleShot(true);
    t->setInterval(kLongestSystemWaitMs);
    return t;
  }();
  wakeUp->start();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  wakeUp->stop();
  systemWaitRunning = false;
}

const TEvent* PeekNextEvent() {
  InitGui();
  if (Events().Count() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return Events().Peek();
}

TTimer* CreateTimer(double ticksPerSecond) {
  InitGui();
  if (!(ticksPerSecond > 0)) return nullptr;
  return new QtTimer(ticksPerSecond);
}

void FreeTimer(TTimer* timer) {
  if (!timer) return;
  auto* t = static_cast<QtTimer*>(timer);
  t->timer.stop();
  Events().Forget(t);
  delete t;
}
