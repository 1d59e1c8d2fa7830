// Physical keys typed into a real X server: the text view translates by key position,
// whatever keyboard layout the server has selected. Runs under xvfb-run.
#include "editor/NoteTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillo;

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Waits, handling events, until the view holds `length` characters or time runs out.
void waitForText(const editor::NoteTextView &view, int length)
{
    QElapsedTimer clock;
    clock.start();
    while (view.toPlainText().size() < length && clock.elapsed() < 5000)
        QTest::qWait(20);
    QTest::qWait(100); // anything more that is still on its way
}

} // namespace

class X11KeyTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(X11KeyTest, SgawKeysFollowThePhysicalPosition)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(run(QStringLiteral("setxkbmap"), {QLatin1String(GetParam())}));

    editor::NoteTextView view;
    view.resize(600, 400);
    view.setLanguage(input::KeyboardLanguage::karen);
    view.applyLanguageTextSettings();
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::qWait(50);
    ASSERT_TRUE(view.hasFocus());

    // Keycode 24 is the key at the US "q" position ("a" on a French layout).
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("key"), QStringLiteral("24"), QStringLiteral("shift+24"),
                     QStringLiteral("alt+24"), QStringLiteral("alt+shift+24")}));
    waitForText(view, 4);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("\u1006\u1061qQ"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11KeyTest, ::testing::Values("us", "fr", "de"));
