/*
 * Turns the program's arguments into a LaunchOptions value, or into one that holds just an error
 * and the usage text. decodeArguments goes first and notes the arguments whose bytes did not
 * survive the conversion to text; parseCommandLine takes both lists, declares the options and then
 * checks them one after another. The order of the checks decides which message a command line with
 * several problems gets. Nothing is opened, created or printed here: the caller acts on the
 * result.
 */
#include "app/LaunchOptions.h"

#include "sync/WebDavTarget.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace quillo::app {

namespace {

// The names come from the same list of kinds the Create menu is built from, so the help text
// follows a change to that list by itself.
QString kindList()
{
    QStringList raws;
    for (browse::NewNoteKind kind : browse::allNewNoteKinds())
        raws.append(browse::rawValue(kind));
    return raws.join(QStringLiteral(", "));
}

} // namespace

// Finds lossy arguments by a round trip: the decoded text is encoded again and compared with the
// original bytes. Where names are UTF-8, a lone byte 0xFF decodes to U+FFFD, which encodes to the
// three bytes EF BF BD, so the argument is listed. The list is appended to, not cleared, and must
// not be null.
QStringList decodeArguments(int argc, char *argv[], QStringList *lossy)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
        if (QFile::encodeName(arguments.constLast()) != QByteArray(argv[i]))
            lossy->append(arguments.constLast());
    }
    return arguments;
}

// The arguments must start with the program's name, as decodeArguments returns them, because
// QCommandLineParser skips the first one.
LaunchOptions parseCommandLine(const QStringList &arguments, const QStringList &lossyArguments)
{
    // Covers both ways to give a value: as an argument of its own (--output FILE) and joined to
    // the option (--output=FILE). The parser hands out only the value, so it is traced back to its
    // argument by its text.
    auto cameFromLossyArgument = [&lossyArguments](const QString &value) {
        return std::any_of(lossyArguments.cbegin(), lossyArguments.cend(), [&value](const QString &argument) {
            return argument == value || argument.endsWith(QLatin1Char('=') + value);
        });
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillo: notes in English and the Myanmar script."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Show the program's version and exit."));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Keep notes and settings in <dir>."),
                                           QStringLiteral("dir"));
    const QCommandLineOption newOption(
        QStringLiteral("new"), QStringLiteral("Create a note of <kind> (%1) and open it.").arg(kindList()),
        QStringLiteral("kind"));
    const QCommandLineOption openOption(QStringLiteral("open"),
                                        QStringLiteral("Open the most recently changed note titled <title>."),
                                        QStringLiteral("title"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Render the window to <file.png> and exit."),
                                              QStringLiteral("file.png"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("With --screenshot: the window size, WxH (default: its usual size)."),
        QStringLiteral("WxH"));
    const QCommandLineOption appearanceOption(QStringLiteral("appearance"),
                                              QStringLiteral("With --screenshot: system, light or dark."),
                                              QStringLiteral("appearance"));
    const QCommandLineOption showOption(QStringLiteral("show"),
                                        QStringLiteral("Start on the tab <tab>: home, notes or todos."),
                                        QStringLiteral("tab"));
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("With --open: write the note as <format> (pdf, image, word or text) and exit, "
                       "without a window."),
        QStringLiteral("format"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"),
        QStringLiteral("With --export: the file to write, or - for standard output (default: the note's "
                       "title and the format's extension, in the current folder)."),
        QStringLiteral("path"));
    const QCommandLineOption syncOption(
        QStringLiteral("sync"),
        QStringLiteral("Sync the notes once with the sync folder or WebDAV server and exit, without a "
                       "window; a server's password comes from QUILLO_SYNC_PASSWORD or the keyring."));
    const QCommandLineOption syncTargetOption(
        QStringLiteral("sync-target"),
        QStringLiteral("With --sync: the folder, or the WebDAV folder's address (https://user@server/path/), "
                       "to sync with (kept for later syncs)."),
        QStringLiteral("dir|url"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(dataDirOption);
    parser.addOption(newOption);
    parser.addOption(openOption);
    parser.addOption(screenshotOption);
    parser.addOption(sizeOption);
    parser.addOption(appearanceOption);
    parser.addOption(showOption);
    parser.addOption(exportOption);
    parser.addOption(outputOption);
    parser.addOption(syncOption);
    parser.addOption(syncTargetOption);

    LaunchOptions options;
    // Taken after all options are added, since helpText() lists only those the parser knows by
    // then, and before the first check, since every refusal carries it.
    options.usage = parser.helpText();
    options.usage.replace(QStringLiteral("<executable_name>"), QStringLiteral("quillo"));
    // The first problem found is the one reported, and nothing else is read.
    auto refuse = [&options](const QString &message) {
        // A fresh value, so that fields already filled in by earlier checks do not reach the
        // caller along with an error.
        LaunchOptions refused;
        refused.error = message;
        refused.usage = options.usage;
        return refused;
    };
    // parse() reports a problem through its return value, where process() would print it and end
    // the program itself.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // Help and version win over the checks below, so --help with an unknown note kind still shows
    // the help. An unknown option or a stray argument has been refused by now, even next to
    // --help.
    if (parser.isSet(helpOption)) {
        options.showHelp = true;
        return options;
    }
    if (parser.isSet(versionOption)) {
        options.showVersion = true;
        return options;
    }
    if (parser.isSet(newOption)) {
        options.newKind = browse::newNoteKindFromRawValue(parser.value(newOption));
        if (!options.newKind)
            return refuse(QStringLiteral("unknown note kind '%1'").arg(parser.value(newOption)));
    }
    if (parser.isSet(newOption) && parser.isSet(openOption))
        return refuse(QStringLiteral("--new and --open cannot be used together"));
    // An empty folder would quietly mean the default one, with the user's real notes.
    if (parser.isSet(dataDirOption) && parser.value(dataDirOption).isEmpty())
        return refuse(QStringLiteral("--data-dir wants a folder"));
    // Only values that name a place to read or write are checked: with bytes lost, such a name
    // would mean a different file or folder. A title given with --open is not held to this.
    for (const QCommandLineOption *option :
         {&dataDirOption, &outputOption, &screenshotOption, &syncTargetOption}) {
        if (parser.isSet(*option) && cameFromLossyArgument(parser.value(*option)))
            return refuse(
                QStringLiteral("--%1: the name has bytes that are not text in this system's encoding; "
                               "rename it or give it another way")
                    .arg(option->names().constFirst()));
    }
    // --output, --size and --appearance are not listed here, yet they are refused with --sync too:
    // the checks further down want --export or --screenshot beside them, and neither can be set in
    // this branch.
    if (parser.isSet(syncOption)) {
        if (parser.isSet(newOption) || parser.isSet(openOption) || parser.isSet(screenshotOption) ||
            parser.isSet(exportOption) || parser.isSet(showOption))
            return refuse(
                QStringLiteral("--sync cannot be used with --new, --open, --show, --screenshot or --export"));
        if (parser.isSet(syncTargetOption)) {
            const QString target = parser.value(syncTargetOption);
            if (target.isEmpty())
                return refuse(QStringLiteral("--sync-target wants a folder or an address"));
            if (sync::isWebAddress(target)) {
                // Kept in the preferences as synced with: normalized, and never with a password.
                QString reason;
                const std::optional<QUrl> url = sync::WebDavTarget::collectionUrl(target, &reason);
                if (!url)
                    return refuse(QStringLiteral("--sync-target: ") + reason);
                options.syncTarget = url->toString(QUrl::FullyEncoded);
            } else {
                // A folder is passed on just as it was typed; a relative path is not made absolute
                // here.
                options.syncTarget = target;
            }
        }
        // Set with or without a target; without one, syncTarget keeps its initial value and the
        // sync falls back on the stored target.
        options.sync = true;
    } else if (parser.isSet(syncTargetOption)) {
        return refuse(QStringLiteral("--sync-target goes with --sync"));
    }
    if (parser.isSet(showOption)) {
        options.shownTab = appTabFromRawValue(parser.value(showOption));
        if (!options.shownTab)
            return refuse(QStringLiteral("--show wants home, notes or todos"));
    }
    if (parser.isSet(exportOption)) {
        options.exportFormat = exporting::exportFormatFromRawValue(parser.value(exportOption));
        if (!options.exportFormat)
            return refuse(QStringLiteral("--export wants pdf, image, word or text"));
        // The format is checked before the title, so a wrong format without --open is reported as
        // a wrong format.
        if (!parser.isSet(openOption))
            return refuse(QStringLiteral("--export wants the note's title with --open"));
        if (parser.isSet(newOption) || parser.isSet(screenshotOption))
            return refuse(QStringLiteral("--export cannot be used with --new or --screenshot"));
    } else if (parser.isSet(outputOption)) {
        return refuse(QStringLiteral("--output goes with --export"));
    }
    // Only an --output given with an empty value is refused. Left out altogether, it means the
    // default file name.
    if (options.exportFormat && parser.isSet(outputOption) && parser.value(outputOption).isEmpty())
        return refuse(QStringLiteral("--output wants a file"));
    const bool screenshot = parser.isSet(screenshotOption);
    // From here on a size or an appearance implies --screenshot, so the two blocks below need not
    // ask for it again.
    if (!screenshot && (parser.isSet(sizeOption) || parser.isSet(appearanceOption)))
        return refuse(QStringLiteral("--size and --appearance go with --screenshot"));
    if (parser.isSet(sizeOption)) {
        // Plain decimal sides of 1 to 16384, without leading zeros: a picture any larger would
        // take gigabytes, and a size that cannot be drawn would crash.
        const auto match = QRegularExpression(QStringLiteral("^([1-9]\\d{0,4})x([1-9]\\d{0,4})$"))
                               .match(parser.value(sizeOption));
        // The pattern allows at most five digits a side, so toInt() cannot overflow, and this
        // limit does the rest. 1040x760 gives 1040 and 760; 20000x100 fits the pattern but is over
        // the limit; 0800x600 fails the pattern for its leading zero.
        constexpr int largestSide = 16384;
        if (!match.hasMatch() || match.captured(1).toInt() > largestSide ||
            match.captured(2).toInt() > largestSide)
            return refuse(QStringLiteral("--size wants WxH with sides of 1 to 16384, such as 1040x760"));
        options.screenshotSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    if (parser.isSet(appearanceOption)) {
        options.appearance = model::appAppearanceFromRawValue(parser.value(appearanceOption));
        if (!options.appearance)
            return refuse(QStringLiteral("--appearance wants system, light or dark"));
    }
    // The case of the ending does not matter, so Shot.PNG passes. An empty file name is refused
    // here as well.
    if (screenshot && !parser.value(screenshotOption).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return refuse(QStringLiteral("--screenshot wants a .png file"));

    // value() gives an empty string for an option that was not set. An empty dataDirectory or
    // outputPath therefore means "not given", which holds only because empty values typed by the
    // user were refused above.
    options.dataDirectory = parser.value(dataDirOption);
    if (parser.isSet(openOption))
        options.openTitle = parser.value(openOption);
    if (screenshot)
        options.screenshotFile = parser.value(screenshotOption);
    options.outputPath = parser.value(outputOption);
    return options;
}

} // namespace quillo::app
