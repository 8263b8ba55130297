// The desktop dialogs, answered by a timer while they run modally.

#include "platform/core/services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/gui/gui.h"
#include "platform/gui/qt_services.h"

namespace {

class QtServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallQtServices(); }
  void TearDown() override { SetServicesBackend(nullptr); }

  // Runs `answer` on the modal dialog as soon as it is shown.
  static void AnswerNextDialog(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        poll->stop();
        poll->deleteLater();
        answer(dialog);
      }
    });
    poll->start(5);
  }
};

TEST_F(QtServicesTest, MessageBoxesCarryTheTitleStayOnTopAndAnswer) {
  struct Case {
    bool confirm;
    QMessageBox::StandardButton press;  // NoButton: the box is closed
    int want;
  };
  const Case cases[] = {{false, QMessageBox::Ok, 1},
                        {true, QMessageBox::Ok, 1},
                        {true, QMessageBox::Cancel, 0},
                        {true, QMessageBox::NoButton, 0}};
  for (const Case& c : cases) {
    QString title, text;
    bool onTop = false;
    int buttons = 0;
    AnswerNextDialog([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
      buttons = static_cast<int>(box->buttons().size());
      if (c.press == QMessageBox::NoButton)
        box->close();
      else
        box->button(c.press)->click();
    });
    const int got = c.confirm ? ConfirmUser("Dieses Projekt...\rBach\r...endgültig löschen")
                              : NotifyUser("Fertig.");
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(title, QString("Velmora"));
    EXPECT_TRUE(onTop);
    EXPECT_EQ(buttons, c.confirm ? 2 : 1);
    if (c.confirm) {
      EXPECT_EQ(text, QString("Dieses Projekt...\nBach\n...endgültig löschen"));
    }
  }
}

TEST_F(QtServicesTest, SaveRequesterAddsTheFirstExtensionAndCancelGivesEmpty) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString() + "/";
  QString filter;
  AnswerNextDialog([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    filter = dialog->nameFilters().value(0);
    dialog->selectFile(dir.filePath("Bach"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(RequestFilePath("PDF Dokument speichern unter", "PDF Files:pdf", 1, folder),
            folder + "Bach.pdf");
  EXPECT_EQ(filter, QString("PDF Files (*.[pP][dD][fF])"));

  AnswerNextDialog([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(RequestFilePath("Bilder", "Image Files:png,tif,tiff,zip", 0, folder), "");
}

// The toolkit's German texts, from the translation folder of the installed toolkit.
std::string ToolkitTranslations() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
}
bool GermanToolkitTextsInstalled() {
  return QFileInfo::exists(QString::fromStdString(ToolkitTranslations() + "/qtbase_de.qm"));
}

TEST_F(QtServicesTest, TheToolkitStartsWithItsGermanTexts) {
  if (!GermanToolkitTextsInstalled()) GTEST_SKIP() << "no qtbase_de.qm (qt6-translations-l10n)";
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Suchen in:"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
}

TEST_F(QtServicesTest, DialogsShowTheToolkitsGermanTextsOrItsEnglishWithoutThem) {
  struct Seen {
    QString ok, cancel;                        // the question box's buttons
    QString lookIn, fileName, accept, reject;  // the save requester's labels and buttons
  };
  const auto look = [this]() {
    Seen seen;
    AnswerNextDialog([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      seen.ok = box->button(QMessageBox::Ok)->text();
      seen.cancel = box->button(QMessageBox::Cancel)->text();
      box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(ConfirmUser("Überschreiben?"), 0);
    AnswerNextDialog([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      seen.lookIn = dialog->labelText(QFileDialog::LookIn);
      seen.fileName = dialog->labelText(QFileDialog::FileName);
      seen.accept = dialog->labelText(QFileDialog::Accept);
      seen.reject = dialog->labelText(QFileDialog::Reject);
      dialog->reject();
    });
    EXPECT_EQ(RequestFilePath("PDF speichern", "PDF Files:pdf", 1, ""), "");
    return seen;
  };

  // Without the file (or without a folder) the dialogs work in the toolkit's English.
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  EXPECT_FALSE(LoadToolkitTranslations(empty.path().toStdString()));
  EXPECT_FALSE(LoadToolkitTranslations(""));
  const Seen english = look();
  EXPECT_EQ(english.ok, QString("OK"));
  EXPECT_EQ(english.cancel, QString("Cancel"));
  EXPECT_EQ(english.lookIn, QString("Look in:"));
  EXPECT_EQ(english.accept, QString("&Save"));

  if (!GermanToolkitTextsInstalled()) GTEST_SKIP() << "no qtbase_de.qm (qt6-translations-l10n)";
  ASSERT_TRUE(LoadToolkitTranslations(ToolkitTranslations()));
  const Seen german = look();
  EXPECT_EQ(german.ok, QString("OK"));
  EXPECT_EQ(german.cancel, QString("Abbrechen"));
  EXPECT_EQ(german.lookIn, QString("Suchen in:"));
  EXPECT_EQ(german.fileName, QString("Datei&name:"));
  EXPECT_EQ(german.accept, QString("S&peichern"));
  EXPECT_EQ(german.reject, QString("Abbrechen"));
  // The requester's own question before it replaces a file.
  EXPECT_EQ(
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
      QString("Die Datei %1 existiert bereits.\nSoll sie überschrieben werden?"));
}

TEST_F(QtServicesTest, PointerGoesThroughTheService) {
  SetPointer(Pointer::Wait);
  EXPECT_EQ(PointerShape(), Pointer::Wait);
  SetPointer(Pointer::Default);
  EXPECT_EQ(PointerShape(), Pointer::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
