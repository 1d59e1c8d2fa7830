/*
 * Checks how command line arguments become LaunchOptions, which combinations are refused, and with
 * what message. Table rows hold only the arguments after the program name; commandLine() puts the
 * name in front and parseCommandLine() does the work. Accepted rows are compared through
 * describe(), which flattens the result to one line of text, while refused rows are compared by
 * their exact error message. The last part covers bytes that do not decode as text:
 * decodeArguments() reports which arguments were damaged, and parseCommandLine() takes such a list
 * as its second argument. The tests share no state, so they can run in any order.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillo;
using app::LaunchOptions;
using app::parseCommandLine;

namespace {

// Puts the program name in the first place, as in a real argument list, so a row with no arguments
// still gives a list of one entry.
QStringList commandLine(const QStringList &arguments)
{
    return QStringList{QStringLiteral("quillo")} + arguments;
}

// Calls raw only when there is a value, so the converters never see an unset option. Unset prints
// as a dash and an empty string prints as nothing, which keeps "open=-" (not given) apart from
// "open=" (given as an empty title). A value that is itself a dash would look unset here.
template <typename T, typename Raw> QString shown(const std::optional<T> &value, Raw raw)
{
    return value ? raw(*value) : QStringLiteral("-");
}

// Every field of the options in one line, so a comparison also catches a field set that
// should not be.
std::string describe(const LaunchOptions &options)
{
    // Width comes first, so a QSize of 16384 by 1 prints as 16384x1, the same form --size is
    // written in.
    const auto size = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    // Anything that is neither system nor light prints as dark, so a further appearance value
    // would need its own branch here to be told apart.
    const auto appearance = [](model::AppAppearance a) {
        return a == model::AppAppearance::system  ? QStringLiteral("system")
               : a == model::AppAppearance::light ? QStringLiteral("light")
                                                  : QStringLiteral("dark");
    };
    // Strings need no conversion, but shown() wants a converter, so this one hands the text back
    // unchanged.
    const auto text = [](const QString &s) { return s; };
    // The first arg() call fills %1 to %9 in a single pass, so text put in for one marker is not
    // searched for the next. It leaves %10, which the second arg() call then fills with the output
    // path. That second call does search the values already filled in, so rows should keep a
    // percent sign followed by a digit out of them. The sync part is formatted on its own and
    // appended last, which keeps a target such as my%20notes out of that search.
    return QStringLiteral("help=%1 data='%2' new=%3 open=%4 show=%5 shot=%6 size=%7 appearance=%8 export=%9 "
                          "output='%10'")
        .arg(options.showHelp ? QStringLiteral("yes") : QStringLiteral("no"), options.dataDirectory,
             shown(options.newKind, [](browse::NewNoteKind k) { return browse::rawValue(k); }),
             shown(options.openTitle, text),
             shown(options.shownTab, [](app::AppTab t) { return app::rawValue(t); }),
             shown(options.screenshotFile, text), shown(options.screenshotSize, size),
             shown(options.appearance, appearance),
             shown(options.exportFormat, [](exporting::ExportFormat f) { return exporting::rawValue(f); }))
        .arg(options.outputPath)
        .append(QStringLiteral(" sync=%1 target=%2")
                    .arg(options.sync ? QStringLiteral("yes") : QStringLiteral("no"),
                         shown(options.syncTarget, text)))
        .toStdString();
}

} // namespace

// Each row must parse without an error and give exactly the expected line, so a new field in
// describe() means changing every row. Some rows sit on a limit: 16384x1 uses the largest and the
// smallest allowed side at once, shot.PNG shows that the suffix may be in capitals, and two rows
// give --data-dir and --sync-target with an equals sign instead of a separate argument.
TEST(LaunchOptionsTest, ReadsEveryValidForm)
{
    const struct
    {
        QStringList arguments;
        const char *expected;
    } cases[] = {
        {{},
         "help=no data='' new=- open=- show=- shot=- size=- appearance=- export=- output='' sync=no "
         "target=-"},
        {{QStringLiteral("--help")},
         "help=yes data='' new=- open=- show=- shot=- size=- appearance=- export=- output='' sync=no "
         "target=-"},
        // Help is answered before the rest is looked at.
        {{QStringLiteral("-h"), QStringLiteral("--new"), QStringLiteral("cake")},
         "help=yes data='' new=- open=- show=- shot=- size=- appearance=- export=- output='' sync=no "
         "target=-"},
        {{QStringLiteral("--data-dir"), QStringLiteral("/tmp/n"), QStringLiteral("--new"),
          QStringLiteral("todo")},
         "help=no data='/tmp/n' new=todo open=- show=- shot=- size=- appearance=- export=- output='' sync=no "
         "target=-"},
        {{QStringLiteral("--data-dir=/tmp/n"), QStringLiteral("--open"), QStringLiteral("Shopping list"),
          QStringLiteral("--show"), QStringLiteral("notes")},
         "help=no data='/tmp/n' new=- open=Shopping list show=notes shot=- size=- appearance=- export=- "
         "output='' sync=no target=-"},
        // An empty title is a title.
        {{QStringLiteral("--open"), QString()},
         "help=no data='' new=- open= show=- shot=- size=- appearance=- export=- output='' sync=no target=-"},
        {{QStringLiteral("--screenshot"), QStringLiteral("shot.PNG"), QStringLiteral("--size"),
          QStringLiteral("16384x1"), QStringLiteral("--appearance"), QStringLiteral("dark"),
          QStringLiteral("--show"), QStringLiteral("todos")},
         "help=no data='' new=- open=- show=todos shot=shot.PNG size=16384x1 appearance=dark export=- "
         "output='' sync=no target=-"},
        {{QStringLiteral("--new"), QStringLiteral("note"), QStringLiteral("--screenshot"),
          QStringLiteral("a.png"), QStringLiteral("--appearance"), QStringLiteral("system")},
         "help=no data='' new=note open=- show=- shot=a.png size=- appearance=system export=- output='' "
         "sync=no target=-"},
        {{QStringLiteral("--open"), QStringLiteral("Trip"), QStringLiteral("--export"),
          QStringLiteral("pdf")},
         "help=no data='' new=- open=Trip show=- shot=- size=- appearance=- export=pdf output='' sync=no "
         "target=-"},
        {{QStringLiteral("--export"), QStringLiteral("text"), QStringLiteral("--open"),
          QStringLiteral("Trip"), QStringLiteral("--output"), QStringLiteral("-")},
         "help=no data='' new=- open=Trip show=- shot=- size=- appearance=- export=text output='-' sync=no "
         "target=-"},
        {{QStringLiteral("--sync")},
         "help=no data='' new=- open=- show=- shot=- size=- appearance=- export=- output='' "
         "sync=yes target=-"},
        {{QStringLiteral("--data-dir"), QStringLiteral("/tmp/n"), QStringLiteral("--sync"),
          QStringLiteral("--sync-target"), QStringLiteral("../Shared Notes")},
         "help=no data='/tmp/n' new=- open=- show=- shot=- size=- appearance=- export=- output='' "
         "sync=yes "
         "target=../Shared Notes"},
        // An address is kept in its one form, so the same server is always the same target.
        {{QStringLiteral("--sync"), QStringLiteral("--sync-target"),
          QStringLiteral("HTTPS://ana@DAV.example.org:443/my notes")},
         "help=no data='' new=- open=- show=- shot=- size=- appearance=- export=- output='' sync=yes "
         "target=https://ana@dav.example.org/my%20notes/"},
        {{QStringLiteral("--sync"), QStringLiteral("--sync-target=http://127.0.0.1:8080/dav/")},
         "help=no data='' new=- open=- show=- shot=- size=- appearance=- export=- output='' sync=yes "
         "target=http://127.0.0.1:8080/dav/"},
    };
    for (const auto &c : cases) {
        // Names the row in a failure message, since all rows fail at the same source line.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const LaunchOptions options = parseCommandLine(commandLine(c.arguments));
        // This check does not stop the row, so a refusal prints its reason and the comparison
        // below still shows what was filled in.
        EXPECT_FALSE(options.failed()) << options.error.toStdString();
        EXPECT_EQ(describe(options), c.expected);
    }
}

// The rows also fix the order of the checks. "--help stray" is refused although help was asked
// for, while "-h --new cake" is accepted by the test above: stray arguments are looked at before
// help, and help before the values of other options. Messages are compared whole, so rewording one
// in the parser means changing it here.
TEST(LaunchOptionsTest, RefusesWhatCannotBeFollowedWithTheFirstReason)
{
    const QString shot = QStringLiteral("shot.png");
    const QString size = QStringLiteral("--size");
    // Shared by five rows that each break one rule: 16385 is one over the limit, 0 is one under
    // it, 05 has a leading zero, 500X500 has a capital X, and the last has a trailing space.
    const QString wantsSize = QStringLiteral("--size wants WxH with sides of 1 to 16384, such as 1040x760");
    const struct
    {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{QStringLiteral("stray")}, QStringLiteral("unexpected argument 'stray'")},
        {{QStringLiteral("--help"), QStringLiteral("stray")}, QStringLiteral("unexpected argument 'stray'")},
        {{QStringLiteral("--new"), QStringLiteral("cake")}, QStringLiteral("unknown note kind 'cake'")},
        // Only the first problem is said.
        {{QStringLiteral("--new"), QStringLiteral("cake"), QStringLiteral("--show"), QStringLiteral("x")},
         QStringLiteral("unknown note kind 'cake'")},
        {{QStringLiteral("--new"), QStringLiteral("todo"), QStringLiteral("--open"), QStringLiteral("T")},
         QStringLiteral("--new and --open cannot be used together")},
        {{QStringLiteral("--data-dir"), QString()}, QStringLiteral("--data-dir wants a folder")},
        {{QStringLiteral("--data-dir=")}, QStringLiteral("--data-dir wants a folder")},
        {{QStringLiteral("--show"), QStringLiteral("Home")},
         QStringLiteral("--show wants home, notes or todos")},
        {{QStringLiteral("--open"), QStringLiteral("T"), QStringLiteral("--export"), QStringLiteral("doc")},
         QStringLiteral("--export wants pdf, image, word or text")},
        {{QStringLiteral("--export"), QStringLiteral("pdf")},
         QStringLiteral("--export wants the note's title with --open")},
        {{QStringLiteral("--export"), QStringLiteral("pdf"), QStringLiteral("--open"), QStringLiteral("T"),
          QStringLiteral("--screenshot"), shot},
         QStringLiteral("--export cannot be used with --new or --screenshot")},
        {{QStringLiteral("--output"), QStringLiteral("x.pdf")},
         QStringLiteral("--output goes with --export")},
        {{QStringLiteral("--export"), QStringLiteral("text"), QStringLiteral("--open"), QStringLiteral("T"),
          QStringLiteral("--output"), QString()},
         QStringLiteral("--output wants a file")},
        {{size, QStringLiteral("10x10")}, QStringLiteral("--size and --appearance go with --screenshot")},
        {{QStringLiteral("--appearance"), QStringLiteral("dark")},
         QStringLiteral("--size and --appearance go with --screenshot")},
        {{QStringLiteral("--screenshot"), shot, size, QStringLiteral("16385x500")}, wantsSize},
        {{QStringLiteral("--screenshot"), shot, size, QStringLiteral("0x500")}, wantsSize},
        {{QStringLiteral("--screenshot"), shot, size, QStringLiteral("05x500")}, wantsSize},
        {{QStringLiteral("--screenshot"), shot, size, QStringLiteral("500X500")}, wantsSize},
        {{QStringLiteral("--screenshot"), shot, size, QStringLiteral("500x500 ")}, wantsSize},
        {{QStringLiteral("--screenshot"), shot, QStringLiteral("--appearance"), QStringLiteral("sepia")},
         QStringLiteral("--appearance wants system, light or dark")},
        {{QStringLiteral("--screenshot"), QStringLiteral("shot.jpg")},
         QStringLiteral("--screenshot wants a .png file")},
        {{QStringLiteral("--sync-target"), QStringLiteral("/srv/notes")},
         QStringLiteral("--sync-target goes with --sync")},
        {{QStringLiteral("--sync"), QStringLiteral("--sync-target"), QString()},
         QStringLiteral("--sync-target wants a folder or an address")},
        {{QStringLiteral("--sync"), QStringLiteral("--sync-target=HTTP://dav.example/notes/")},
         QStringLiteral("--sync-target: plain http is only used with this machine (localhost); use https for "
                        "dav.example")},
        {{QStringLiteral("--sync"), QStringLiteral("--sync-target"),
          QStringLiteral("https://ana:pw@dav.example/")},
         QStringLiteral("--sync-target: the address holds a password; leave it out and give the password in "
                        "QUILLO_SYNC_PASSWORD or the desktop's keyring")},
        {{QStringLiteral("--sync"), QStringLiteral("--open"), QStringLiteral("T")},
         QStringLiteral("--sync cannot be used with --new, --open, --show, --screenshot or --export")},
        {{QStringLiteral("--sync"), QStringLiteral("--export"), QStringLiteral("pdf")},
         QStringLiteral("--sync cannot be used with --new, --open, --show, --screenshot or --export")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const LaunchOptions options = parseCommandLine(commandLine(c.arguments));
        EXPECT_TRUE(options.failed());
        EXPECT_EQ(options.error, c.error);
        // Matters for the row with --help and a stray argument: a refusal must not also ask for
        // the help to be shown as an answer.
        EXPECT_FALSE(options.showHelp);
        // The help text goes with every refusal.
        EXPECT_TRUE(options.usage.contains(QStringLiteral("--screenshot <file.png>")));
    }
}

// Covers an option that does not exist and an option that lacks its value.
TEST(LaunchOptionsTest, OptionsTheParserRejectsAreRefusedWithItsReason)
{
    for (const QString &argument : {QStringLiteral("--colour"), QStringLiteral("--data-dir")}) {
        SCOPED_TRACE(argument.toStdString());
        const LaunchOptions options = parseCommandLine(commandLine({argument}));
        EXPECT_TRUE(options.failed());
        // The exact wording is left open here; only the option's name has to appear. mid(2) drops
        // the two dashes, so "--colour" is looked for as "colour".
        EXPECT_TRUE(options.error.contains(argument.mid(2))) << options.error.toStdString();
    }
}

// A file name whose bytes were not text cannot be given back as the same name; a title can.
TEST(LaunchOptionsTest, FileNamesFromArgumentsThatAreNotTextAreRefused)
{
    // U+FFFD is the replacement character, which decoding leaves where bytes could not be read as
    // text.
    const QString lossy = QStringLiteral("/tmp/notes\uFFFD");
    const QString refusal = QStringLiteral("--%1: the name has bytes that are not text in this system's "
                                           "encoding; rename it or give it another way");
    const struct
    {
        QStringList arguments;
        // Holds whole arguments as they stand on the command line, not just the file name: in the
        // row with --data-dir= the entry includes the option and the equals sign.
        QStringList lossy;
        QString error;
    } cases[] = {
        {{QStringLiteral("--data-dir"), lossy}, {lossy}, refusal.arg(QStringLiteral("data-dir"))},
        {{QStringLiteral("--data-dir=") + lossy},
         {QStringLiteral("--data-dir=") + lossy},
         refusal.arg(QStringLiteral("data-dir"))},
        {{QStringLiteral("--screenshot"), lossy + QStringLiteral(".png")},
         {lossy + QStringLiteral(".png")},
         refusal.arg(QStringLiteral("screenshot"))},
        {{QStringLiteral("--open"), QStringLiteral("T"), QStringLiteral("--export"), QStringLiteral("text"),
          QStringLiteral("--output"), lossy},
         {lossy},
         refusal.arg(QStringLiteral("output"))},
        {{QStringLiteral("--sync"), QStringLiteral("--sync-target"), lossy},
         {lossy},
         refusal.arg(QStringLiteral("sync-target"))},
        {{QStringLiteral("--open"), lossy}, {lossy}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // An empty expected error means the row is accepted, as with the last one, where the
        // damaged text is a title for --open.
        EXPECT_EQ(parseCommandLine(commandLine(c.arguments), c.lossy).error, c.error);
    }
}

TEST(LaunchOptionsTest, ArgumentsWhoseBytesAreNotTextAreFound)
{
    // These are arrays rather than string literals because argv holds pointers to writable
    // characters.
    char program[] = "quillo";
    char option[] = "--data-dir";
    // The byte 0xff cannot occur anywhere in valid UTF-8, so this argument must be reported.
    char folder[] = "/tmp/notes\xff";
    // These two bytes are the UTF-8 form of é, so text outside ASCII must decode cleanly and stay
    // out of the lossy list.
    char title[] = "caf\xc3\xa9";
    char *argv[] = {program, option, folder, title};
    QStringList lossy;
    const QStringList arguments = app::decodeArguments(4, argv, &lossy);
    // Stops the test if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[3], QStringLiteral("caf\u00E9"));
    // The list must hold the decoded argument in the same form as in the returned list, and
    // nothing else. That is the form in which the test above hands damaged arguments to
    // parseCommandLine().
    EXPECT_EQ(lossy, QStringList{arguments[2]});
}

// Reads the fields directly, because describe() does not print showVersion. The usage text is
// checked on a successful parse here, whereas the refusal table checks it on failed ones.
TEST(LaunchOptionsTest, VersionIsAnsweredLikeHelp)
{
    const LaunchOptions version = parseCommandLine(commandLine({QStringLiteral("--version")}));
    EXPECT_FALSE(version.failed());
    EXPECT_TRUE(version.showVersion);
    EXPECT_FALSE(version.showHelp);
    EXPECT_TRUE(version.usage.contains(QStringLiteral("--version")));
    // Help comes first; a stray argument is refused either way.
    EXPECT_TRUE(
        parseCommandLine(commandLine({QStringLiteral("--help"), QStringLiteral("--version")})).showHelp);
    EXPECT_TRUE(parseCommandLine(commandLine({QStringLiteral("--version"), QStringLiteral("x")})).failed());
    EXPECT_FALSE(parseCommandLine(commandLine({})).showVersion);
}
