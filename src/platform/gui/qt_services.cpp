/*
 * Provides the platform services backend through Qt widgets: message boxes, file requesters,
 * opening a path or address with the desktop's program, and the pointer shape. Every backend
 * method calls InitGui before it touches a widget. InstallQtServices registers one static
 * QtServices object with SetServicesBackend. QtNameFilter turns a "Name:ext,ext" filter into a Qt
 * name filter.
 */
#include "platform/gui/qt_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "platform/gui/file_filter.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_p.h"

using gui_detail::FromQt;
using gui_detail::ToQt;

namespace {

// Returns the button exec() reports. When Cancel is offered, Escape presses it, so ConfirmUser
// reads Escape as a refusal.
int RunBox(const std::string& text, QMessageBox::StandardButtons buttons) {
  InitGui();
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(AppTitle), ToQt(text), buttons);
  // Application-modal by exec(); the flag comes after anything that re-parents the box.
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
  const int result = box.exec();
  return result;
}

class QtServices final : public ServicesBackend {
 public:
  int NotifyUser(const std::string& text) override {
    RunBox(text, QMessageBox::Ok);
    // Only Ok is offered, so the result is 1 whatever closes the box.
    return 1;
  }

  int ConfirmUser(const std::string& text) override {
    // 1 only for Ok; Cancel, Escape or any other result gives 0.
    return RunBox(text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok ? 1 : 0;
  }

  std::string RequestFilePath(const std::string& title, const std::string& filter, int save,
                              const std::string& initialPath) override {
    InitGui();
    const TFileFilter parsed = ParseFileFilter(filter);
    QFileDialog dialog(QApplication::activeWindow(), ToQt(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Without extensions no filter is set and every file is listed. For a save, the first
    // extension is the default suffix: "Image Files:png,jpg" gives "png".
    if (!parsed.extensions.empty()) {
      dialog.setNameFilter(QString::fromStdString(QtNameFilter(filter)));
      if (save) dialog.setDefaultSuffix(QString::fromStdString(parsed.extensions.front()));
    }
    const QString initial = QString::fromStdString(initialPath);
    // A directory opens the dialog there. Any other path, existing or not, opens its folder with
    // the name preselected.
    if (!initial.isEmpty()) {
      const QFileInfo info(initial);
      if (info.isDir()) {
        dialog.setDirectory(initial);
      } else {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
      }
    }
    // A cancelled dialog or an empty selection returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    std::string path = FromQt(dialog.selectedFiles().first());
    return save ? WithDefaultExtension(path, parsed) : path;
  }

  int OpenUrlOrFile(const std::string& url) override {
    InitGui();
    const QString text = QString::fromStdString(url);
    // An existing path becomes a file URL, so characters such as '#' are not read as URL syntax.
    // Any other text goes through fromUserInput, which adds a scheme to a bare host name.
    const QUrl target =
        QFileInfo::exists(text) ? QUrl::fromLocalFile(text) : QUrl::fromUserInput(text);
    return QDesktopServices::openUrl(target) ? 1 : 0;
  }

  void SetPointer(Pointer shape) override {
    InitGui();
    SetPointerShape(shape);
  }
};

}  // namespace

// Each character that toupper changes becomes a bracket pair of both forms. Others, such as digits
// and upper-case letters, stay single. "Image Files:png,jpg" gives "Image Files (*.[pP][nN][gG]
// *.[jJ][pP][gG])". A filter without a name is called "Files".
std::string QtNameFilter(const std::string& filterText) {
  const TFileFilter f = ParseFileFilter(filterText);
  std::string out = (f.name.empty() ? std::string("Files") : f.name) + " (";
  for (size_t i = 0; i < f.extensions.size(); ++i) {
    if (i) out += ' ';
    out += "*.";
    for (char c : f.extensions[i]) {
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (up != c)
        out += std::string("[") + c + up + "]";
      else
        out += c;
    }
  }
  return out + ")";
}

// A function-local static is built on the first call and lives until exit. Later calls register
// the same object again.
void InstallQtServices() {
  static QtServices services;
  InitGui();
  SetServicesBackend(&services);
}
