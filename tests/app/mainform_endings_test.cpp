// What must not end the program, and what must: a paste with nothing on the clipboard into the
// title of the project, a key in a menu of the bar while the "Show 3D View" item comes or goes,
// and File > Exit with the help window open.
#include "mainform_fixture.h"

#include "forms/titleform.h"
#include "helpwindow.h"
#include "registerwindows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>

namespace {

// Ctrl+V into Data > Title: a clipboard without an owner gives data with no format at all,
// which the text control of this Qt does not survive; it pastes nothing, as do data without
// text, while a text on the clipboard is pasted as before.
TEST_F(MainFormTest, PastingIntoTheTitleTakesOnlyText)
{
    TMainForm& m = Make();
    RegisterWindows::RegisterForms(m);
    m.show();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    m.Action(QStringLiteral("DataTitle"))->trigger();
    auto* form = qobject_cast<TdlgTitle*>(m.Child(TChildKind::Title));
    ASSERT_NE(form, nullptr);
    QPlainTextEdit* memo = form->TitleMemo;
    memo->setFocus();
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Pump"));
    const QString typed = memo->toPlainText();
    ASSERT_EQ(typed, QStringLiteral("Pump"));

    QClipboard* clipboard = QGuiApplication::clipboard();
    auto paste = [&] {
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    };
    clipboard->setMimeData(new QMimeData);  // no format at all
    paste();
    EXPECT_EQ(memo->toPlainText(), typed);
    clipboard->clear();
    paste();
    EXPECT_EQ(memo->toPlainText(), typed);
    auto* picture = new QMimeData;  // a picture, no text
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    clipboard->setMimeData(picture);
    paste();
    EXPECT_EQ(memo->toPlainText(), typed);

    clipboard->setText(QStringLiteral(" foundation"));
    paste();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Pump foundation"));
    EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
    clipboard->clear();
}

// The "Show 3D View" item of the bar comes and goes with the 3-D view. An item that comes or goes
// makes the bar lay itself out anew, and it then forgets which of its menus is open: the keys in
// that menu reach a bar that has lost it. While a menu of the bar is open the item waits; it
// follows once the menus have closed.
TEST_F(MainFormTest, TheShow3DViewItemWaitsUntilTheMenusHaveClosed)
{
    TMainForm& m = Make();
    // The 3-D view needs a GL context (tests/views/gl has it); here a stand-in.
    m.RegisterChild(TChildKind::Block, [](TChildHost&) -> QWidget* { return new QWidget; });
    m.resize(1000, 700);
    m.show();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    QAction* item = m.Menu(QStringLiteral("Show3DMenu"))->menuAction();
    QMenu* help = m.Menu(QStringLiteral("HelpMenu"));
    QMenu* file = m.Menu(QStringLiteral("FileMenu"));
    auto closeView = [&m] {
        QWidget* view = m.Child(TChildKind::Block);
        ASSERT_NE(view, nullptr);
        view->parentWidget()->close();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    auto closeMenus = [&m] {
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) Press(Qt::Key_Escape);
        if (m.menuBar()->activeAction()) Press(Qt::Key_Escape);
        for (int i = 0; i < 50; ++i) QTest::qWait(5);
    };

    m.Open3DView();
    ASSERT_TRUE(item->isVisible());
    // The Help menu open from the keyboard; the 3-D view closes meanwhile.
    Press(Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), help);
    closeView();
    EXPECT_TRUE(item->isVisible()) << "the bar keeps its items while a menu is open";
    EXPECT_EQ(m.menuBar()->activeAction(), help->menuAction()) << "the bar knows its open menu";
    Press(Qt::Key_Left);  // to the menu before Help
    EXPECT_NE(QApplication::activePopupWidget(), help);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    closeMenus();
    EXPECT_FALSE(item->isVisible()) << "and hides the item once the menus have closed";
    EXPECT_FALSE(m.Action(QStringLiteral("FileSaveBitmap"))->isVisible());

    // The view opened while the File menu is open: the items come once it has closed.
    Press(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), file);
    m.Open3DView();
    QApplication::processEvents();
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(m.menuBar()->activeAction(), file->menuAction());
    Press(Qt::Key_Right);
    EXPECT_NE(QApplication::activePopupWidget(), file);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    closeMenus();
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(m.Action(QStringLiteral("FilePrintPage"))->isVisible());
    EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
}

// File > Exit ends the program whichever windows are open: the help window goes with the main
// window, and no window of the program stays on the screen.
TEST_F(MainFormTest, ExitClosesTheHelpWindowToo)
{
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html")))
        GTEST_SKIP() << "the build made no help pages";
    TMainForm& m = Make();
    RegisterWindows::RegisterForms(m);
    m.show();
    m.Action(QStringLiteral("HelpContents"))->trigger();
    THelpWindow* help = m.HelpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    m.Action(QStringLiteral("DataTitle"))->trigger();
    m.Action(QStringLiteral("FileExit"))->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(m.isVisible());
    EXPECT_FALSE(help->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->windowTitle().toStdString();
}

}  // namespace
