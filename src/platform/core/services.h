#pragma once

#include <memory>
#include <string>
#include <vector>

// Dialogs and desktop services every layer may call. The program's main installs the
// Qt backend; until then (and in tests) a scripted backend answers: it records each call
// and takes its answers from queues, so modal dialogs never block a test.

constexpr const char* AppTitle = "Velmora";

// The pointer's shapes, for the whole application. The numbers are what the scripted
// backend records ("Pointer:3").
enum class Pointer {
  Default = 0,  // the arrow
  Wait = 3,     // the program is working
  Move = 10,    // four arrows: what lies under the pointer can be dragged
};

int NotifyUser(const std::string& text);   // message box with OK
int ConfirmUser(const std::string& text);  // OK = 1, Cancel = 0
// filter "Name:ext,ext"; save = 1 for a save requester. "" when cancelled.
std::string RequestFilePath(const std::string& title, const std::string& filter, int save,
                            const std::string& initialPath);
int OpenUrlOrFile(const std::string& url);  // hands a file to the desktop's program
void SetPointer(Pointer shape);

class ServicesBackend {
 public:
  virtual ~ServicesBackend() = default;
  virtual int NotifyUser(const std::string& text) = 0;
  virtual int ConfirmUser(const std::string& text) = 0;
  virtual std::string RequestFilePath(const std::string& title, const std::string& filter, int save,
                                      const std::string& initialPath) = 0;
  virtual int OpenUrlOrFile(const std::string& url) = 0;
  virtual void SetPointer(Pointer shape) = 0;
};

// Installs a backend (nullptr: the scripted one). The backend must outlive its use.
void SetServicesBackend(ServicesBackend* backend);

// The default backend: answers from queues (empty queue: ConfirmUser 0, RequestFilePath "",
// OpenUrlOrFile 1) and records every call as "Kind:text" lines.
class ScriptedServices : public ServicesBackend {
 public:
  std::vector<int> confirmAnswers;       // taken from the front
  std::vector<std::string> pathAnswers;  // taken from the front
  // "Notify:...", "Confirm:...", "Request:title", "Open:url", "Pointer:n"
  std::vector<std::string> calls;
  Pointer pointer = Pointer::Default;

  int NotifyUser(const std::string& text) override;
  int ConfirmUser(const std::string& text) override;
  std::string RequestFilePath(const std::string& title, const std::string& filter, int save,
                              const std::string& initialPath) override;
  int OpenUrlOrFile(const std::string& url) override;
  void SetPointer(Pointer shape) override;
};
// The scripted backend in use when no other is installed (for tests to script and inspect).
ScriptedServices& DefaultScriptedServices();
