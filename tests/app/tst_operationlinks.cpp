#include "testregistry.h"

#include "app/mainwindow.h"
#include "chrome/operationpanel.h"
#include "menus/settingspage.h"
#include "menus/smartmenu.h"
#include "toolkit/question.h"
#include "view/explorer.h"

#include <QTemporaryDir>
#include <QTest>

using namespace dizad;

namespace {

toolkit::TQuestion erase() {
  toolkit::TQuestion question;
  question.Text = QStringLiteral("Delete \u201Ca.txt\u201D for good?");
  question.Choices = {QStringLiteral("Delete"), QStringLiteral("Keep")};
  question.DefaultChoice = 0;
  question.CancelChoice = 1;
  return question;
}

}  // namespace

// The main window hands questions to its operations panel, and Enter and
// Escape answer the one that shows; while it shows, Escape is the
// question's, not the open side menu's.
class TestOperationLinks : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void keysAnswerTheQuestionAndWinOverTheMenu() {
    QTemporaryDir dir;
    app::TZR_Main window(QStringList{dir.path()});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    chrome::TOperationPanel* panel = window.zrOperationPanel;
    QVERIFY(panel);
    QList<int> answers;
    const auto record = [&answers](const toolkit::TAnswer& Answer) { answers << Answer.Choice; };

    toolkit::AskUser(erase(), record);
    QVERIFY(panel->QuestionShowing());
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(answers, QList<int>{0});
    QVERIFY(!panel->QuestionShowing());

    // With the side menu open, Escape answers the question first, and the
    // next Escape closes the menu.
    menus::TSmartMenu* menu = Explorer->SmartMenu;
    menu->PopUp<menus::TMenuHolderSettings>(menus::TMenuRequest(), true);
    QVERIFY(menu->Opened());
    toolkit::AskUser(erase(), record);
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(answers, (QList<int>{0, 1}));
    QVERIFY(menu->Opened());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!menu->Opened());
    QCOMPARE(answers.size(), 2);
  }
};

DIZAD_TEST(TestOperationLinks)
#include "tst_operationlinks.moc"
