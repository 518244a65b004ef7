// What must not end the program, and what must: a paste with nothing on the clipboard into the
// title of the project, and File > Exit with the help window open.
#include "mainform_fixture.h"

#include "forms/titleform.h"
#include "helpwindow.h"
#include "registerwindows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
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
