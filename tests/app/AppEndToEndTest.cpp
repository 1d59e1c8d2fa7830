// The application as a user starts it: a new Sgaw note, physical keys typed into the
// real X server, then the process is stopped. What was typed must be in the store.
#include "model/Note.h"
#include "model/NoteStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace quillo;

namespace {

QString runToText(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Starts the application on a new Sgaw note and types q w e and Shift+q into it.
class TypingSession
{
public:
    explicit TypingSession(const QString &dataDirectory)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUILLO_BINARY),
                        {QStringLiteral("--data-dir"), dataDirectory, QStringLiteral("--new"), QStringLiteral("karen")});
    }

    ~TypingSession()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool typeKeys()
    {
        if (!m_process.waitForStarted(10000))
            return false;
        QString window;
        QElapsedTimer clock;
        clock.start();
        while (window.isEmpty() && clock.elapsed() < 15000) {
            QTest::qWait(100);
            window = runToText({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quillo$")})
                         .section(QLatin1Char('\n'), 0, 0);
        }
        if (window.isEmpty())
            return false;
        runToText({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(500);
        // X keycodes of the US q, w and e positions, and Shift with q.
        runToText({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("24"),
                   QStringLiteral("25"), QStringLiteral("26"), QStringLiteral("shift+24")});
        return true;
    }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

QString newestPlainText(const QString &dataDirectory)
{
    const auto store = model::NoteStore::open(dataDirectory);
    if (!store || store->notes().isEmpty())
        return QStringLiteral("<no note>");
    return store->notes().front()->plainText();
}

const QString kTyped = QStringLiteral("\u1006\u1010\u1014\u1061");

} // namespace

TEST(AppEndToEndTest, SigtermSavesAndExitsCleanly)
{
    QTemporaryDir dir;
    TypingSession session(dir.path());
    ASSERT_TRUE(session.typeKeys());
    QTest::qWait(1000);
    session.process().terminate(); // SIGTERM
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session.process().exitCode(), 0);
    EXPECT_EQ(newestPlainText(dir.path()), kTyped);
}

TEST(AppEndToEndTest, SigkillAfterThePauseLosesNothing)
{
    QTemporaryDir dir;
    TypingSession session(dir.path());
    ASSERT_TRUE(session.typeKeys());
    QTest::qWait(1000); // the autosave runs 0.6 s after the last key
    ::kill(pid_t(session.process().processId()), SIGKILL);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(newestPlainText(dir.path()), kTyped);
}
