/*
 * Sends each free dialog and desktop call to the installed backend, or to the scripted one while
 * none is installed. The scripted backend logs every call as "Kind:text" and answers confirmations
 * and file requests from the fronts of its queues.
 */
#include "platform/core/services.h"

#include <atomic>

namespace {

// Atomic so that installing and looking up the backend from different threads does not race on the
// pointer; the backend's own state has no lock.
std::atomic<ServicesBackend*> g_backend{nullptr};

ServicesBackend& Backend() {
  ServicesBackend* b = g_backend.load();
  return b ? *b : DefaultScriptedServices();
}

template <typename T>
T TakeFront(std::vector<T>& queue, T fallback) {
  // An empty queue gives the fallback, so a test that queued two answers sees ConfirmUser give 0
  // at the third call.
  if (queue.empty()) return fallback;
  T v = std::move(queue.front());
  queue.erase(queue.begin());
  return v;
}

}  // namespace

ScriptedServices& DefaultScriptedServices() {
  static ScriptedServices services;
  return services;
}

void SetServicesBackend(ServicesBackend* backend) { g_backend.store(backend); }

int NotifyUser(const std::string& text) { return Backend().NotifyUser(text); }
int ConfirmUser(const std::string& text) { return Backend().ConfirmUser(text); }
std::string RequestFilePath(const std::string& title, const std::string& filter, int save,
                            const std::string& initialPath) {
  return Backend().RequestFilePath(title, filter, save, initialPath);
}
int OpenUrlOrFile(const std::string& url) { return Backend().OpenUrlOrFile(url); }
void SetPointer(Pointer shape) { Backend().SetPointer(shape); }

int ScriptedServices::NotifyUser(const std::string& text) {
  calls.push_back("Notify:" + text);
  return 1;
}

int ScriptedServices::ConfirmUser(const std::string& text) {
  calls.push_back("Confirm:" + text);
  return TakeFront(confirmAnswers, 0);
}

std::string ScriptedServices::RequestFilePath(const std::string& title, const std::string&, int,
                                              const std::string&) {
  calls.push_back("Request:" + title);
  return TakeFront(pathAnswers, std::string());
}

int ScriptedServices::OpenUrlOrFile(const std::string& url) {
  calls.push_back("Open:" + url);
  return 1;
}

void ScriptedServices::SetPointer(Pointer shape) {
  pointer = shape;
  // Records the enum's number, so Pointer::Wait is logged as "Pointer:3".
  calls.push_back("Pointer:" + std::to_string(int(shape)));
}
