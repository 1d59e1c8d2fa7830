/*
 * Checks how preferences are read from and written to Quillo.conf in a given folder. Values go in
 * through the setters and are then compared with the raw file, read through QSettings or as bytes,
 * and with a second Preferences object on the same folder. The changed and writeFailed signals are
 * counted beside them, since a setter reports its outcome that way.
 */
#include "model/Preferences.h"

#include "FullFileSystem.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillo::model;

class PreferencesTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each starts with an empty folder that is
    // deleted afterwards.
    QTemporaryDir m_dir;
};

TEST_F(PreferencesTest, DefaultsWhenNothingIsStored)
{
    Preferences preferences(m_dir.path());
    EXPECT_EQ(preferences.filePath(), m_dir.filePath(QStringLiteral("Quillo.conf")));
    EXPECT_EQ(preferences.keyboardLanguageRawValue(), QStringLiteral("english"));
    // This default is true, so a missing key must not simply read as false.
    EXPECT_TRUE(preferences.showsOnScreenKeyboard());
    EXPECT_EQ(preferences.appAppearance(), AppAppearance::system);
    EXPECT_EQ(preferences.gallerySortOptionRawValue(), QStringLiteral("dateModified"));
    EXPECT_FALSE(preferences.floatingButtonOnLeft());
}

TEST_F(PreferencesTest, ValuesPersistUnderTheirKeysAndAnnounceChanges)
{
    {
        Preferences preferences(m_dir.path());
        QSignalSpy spy(&preferences, &Preferences::changed);
        preferences.setKeyboardLanguageRawValue(QStringLiteral("karen"));
        preferences.setAppAppearance(AppAppearance::dark);
        preferences.setShowsOnScreenKeyboard(false);
        preferences.setFloatingButtonOnLeft(true);
        preferences.setGallerySortOptionRawValue(QStringLiteral("title"));
        // Each of the five values differs from its default, so each setter announces one change.
        // The assertion also guards the access to the first signal below.
        ASSERT_EQ(spy.count(), 5);
        EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("keyboardLanguage"));
        // Writing the same value again is no change.
        preferences.setAppAppearance(AppAppearance::dark);
        EXPECT_EQ(spy.count(), 5);
    }
    QSettings raw(m_dir.filePath(QStringLiteral("Quillo.conf")), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("keyboardLanguage")).toString(), QStringLiteral("karen"));
    EXPECT_EQ(raw.value(QStringLiteral("appAppearance")).toString(), QStringLiteral("dark"));
    // The stored key differs from the accessor's name. Changing a key here would make existing
    // files read as defaults.
    EXPECT_EQ(raw.value(QStringLiteral("macShowsOnScreenKeyboard")).toString(), QStringLiteral("false"));
    EXPECT_EQ(raw.value(QStringLiteral("floatingButtonOnLeft")).toString(), QStringLiteral("true"));
    EXPECT_EQ(raw.value(QStringLiteral("gallerySortOption")).toString(), QStringLiteral("title"));

    Preferences reopened(m_dir.path());
    EXPECT_EQ(reopened.keyboardLanguageRawValue(), QStringLiteral("karen"));
    EXPECT_EQ(reopened.appAppearance(), AppAppearance::dark);
    EXPECT_FALSE(reopened.showsOnScreenKeyboard());
    EXPECT_TRUE(reopened.floatingButtonOnLeft());
}

TEST_F(PreferencesTest, UnknownStoredValuesReadAsDefaultAndStayUntilChanged)
{
    const QString path = m_dir.filePath(QStringLiteral("Quillo.conf"));
    {
        // The inner scope matters: the QSettings destructor writes the file out before Preferences
        // opens it.
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue(QStringLiteral("appAppearance"), QStringLiteral("Dark"));
        raw.setValue(QStringLiteral("macShowsOnScreenKeyboard"), QStringLiteral("maybe"));
    }
    Preferences preferences(m_dir.path());
    EXPECT_EQ(preferences.appAppearance(), AppAppearance::system);
    EXPECT_TRUE(preferences.showsOnScreenKeyboard());
    // Writing one key must leave the unreadable text of another as it was.
    preferences.setKeyboardLanguageRawValue(QStringLiteral("myanmar"));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("appAppearance")).toString(),
              QStringLiteral("Dark"));

    // Choosing the value it already reads as still replaces the unknown text.
    QSignalSpy spy(&preferences, &Preferences::changed);
    // The setter has to compare with the stored text, not with the value read from it: "Dark"
    // reads as system, yet setting system must write and announce a change.
    preferences.setAppAppearance(AppAppearance::system);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("appAppearance")).toString(),
              QStringLiteral("system"));
}

// On a full disk a settings change is reported and the file keeps what it had.
TEST_F(PreferencesTest, AFullDiskKeepsTheSettingsFileAndSaysSo)
{
    FullFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath(QStringLiteral("Quillo.conf"));
    QByteArray before;
    {
        Preferences preferences(disk.path());
        preferences.setKeyboardLanguageRawValue(QStringLiteral("karen"));
        // The file is read while the object still lives and no event loop has run, so the setter
        // itself must have brought the value to disk.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before = file.readAll();
        ASSERT_TRUE(before.contains("karen"));
    }
    // The disk is filled only after a first save, so that there is an old file to lose.
    disk.fill();
    Preferences preferences(disk.path());
    QSignalSpy failed(&preferences, &Preferences::writeFailed);
    preferences.setAppAppearance(AppAppearance::dark);
    EXPECT_EQ(failed.count(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}
