// The entry point of every test program: throw-away data and settings folders and the
// tests' own font set, a GUI application object on the offscreen platform (unless the test
// asks for another, as the X tests do), then GoogleTest.
#include <gtest/gtest.h>

#include <QByteArray>

#ifdef QUILLO_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    // Set here whatever started the program, so that no test ever reads or writes a user's
    // notes or settings, and every machine measures text with the same fonts.
#ifdef QUILLO_TEST_HOME
    const QByteArray home = QUILLO_TEST_HOME;
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_CACHE_HOME", home + "/cache");
#endif
#ifdef QUILLO_TEST_FONTCONFIG_FILE
    if (const QByteArray fonts = QUILLO_TEST_FONTCONFIG_FILE; !fonts.isEmpty())
        qputenv("FONTCONFIG_FILE", fonts);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests start a fresh copy of the program, so the child has its own application object.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
