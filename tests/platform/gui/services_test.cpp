// The desktop dialogs, answered by a timer while they run modally.

#include "platform/core/services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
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

TEST_F(QtServicesTest, PointerGoesThroughTheService) {
  SetPointer(Pointer::Wait);
  EXPECT_EQ(PointerShape(), Pointer::Wait);
  SetPointer(Pointer::Default);
  EXPECT_EQ(PointerShape(), Pointer::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
