/*
 * Stores and reads the keyboard language through Preferences in a temporary directory, covering
 * unset, valid and unrecognised values.
 */
#include "input/LanguagePreference.h"
#include "model/Preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillo::input;
using quillo::model::Preferences;

TEST(LanguagePreferenceTest, ReadsRawValuesAndFallsBackToEnglishWithoutRewriting)
{
    QTemporaryDir dir;
    Preferences preferences(dir.path());
    EXPECT_EQ(currentKeyboardLanguage(preferences), KeyboardLanguage::english);

    setCurrentKeyboardLanguage(preferences, KeyboardLanguage::eastPwo);
    EXPECT_EQ(preferences.keyboardLanguageRawValue(), QStringLiteral("eastPwo"));
    // A second Preferences opened while the first still exists must see the value.
    EXPECT_EQ(currentKeyboardLanguage(Preferences(dir.path())), KeyboardLanguage::eastPwo);

    preferences.setKeyboardLanguageRawValue(QStringLiteral("Karen"));
    EXPECT_EQ(currentKeyboardLanguage(preferences), KeyboardLanguage::english);
    // Falling back on read leaves the unrecognised text in storage.
    EXPECT_EQ(preferences.keyboardLanguageRawValue(), QStringLiteral("Karen"));
}
