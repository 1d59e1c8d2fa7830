// One Quillo per data folder, in the process: locks that name nobody, the hand-over's
// exchange, idle and refused connections.
#include "app/SingleInstance.h"

#include "app/LaunchOptions.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace quillo::app;

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    QString lockPath() const { return SingleInstance::lockFilePath(m_data.path()); }

    QTemporaryDir m_data;
    QTemporaryDir m_runtime; // this user's alone (700)
    QByteArray m_savedRuntime;
};

// A raw connection to the running instance, as a second start (or anyone of this user) makes it.
int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Reads what arrived on `fd` while the event loop runs; "closed" once the other side closed.
QByteArray readWhileWaiting(int fd, int timeoutMs, const QByteArray &until = "\n")
{
    QByteArray received;
    (void)QTest::qWaitFor(
        [&] {
            struct pollfd ready = {fd, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0)
                return false;
            char buffer[64];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                received += "closed";
                return true;
            }
            received += QByteArray(buffer, int(n));
            return received.endsWith(until);
        },
        timeoutMs);
    return received;
}

void makeOld(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

} // namespace

// What a power cut or another program leaves where the lock belongs names no running
// Quillo: it is taken over at once, and nothing that was there is lost or followed.
TEST_F(SingleInstanceTest, ALockThatNamesNoLiveQuilloIsTakenOver)
{
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const struct
    {
        const char *name;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"empty file", [](const QString &path) { makeOld(path); }},
        {"unreadable file",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("\x00\x17garbage\n", 10);
             file.close();
             makeOld(path);
         }},
        {"folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside"))); }},
        {"link to a file", [&](const QString &path) { ASSERT_TRUE(QFile::link(target, path)); }},
        {"dangling link",
         [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/lock"), path)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        const QString path = SingleInstance::lockFilePath(data.path());
        c.make(path);
        QElapsedTimer clock;
        clock.start();
        SingleInstance instance(data.path());
        QString error;
        EXPECT_EQ(instance.claim(&error), SingleInstance::Claim::claimed) << error.toStdString();
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_FALSE(instance.claimNotice().isEmpty());
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        // A second claim now meets a live owner.
        EXPECT_EQ(SingleInstance(data.path()).claim(), SingleInstance::Claim::heldElsewhere);
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

// A lock its owner holds is never taken, even while the owner has not yet written it.
TEST_F(SingleInstanceTest, ALiveLockIsLeftAlone)
{
    {
        QLockFile owner(lockPath());
        ASSERT_TRUE(owner.tryLock(0));
        EXPECT_EQ(SingleInstance(m_data.path()).claim(), SingleInstance::Claim::heldElsewhere);
    }
    makeOld(lockPath());
    const int fd = ::open(QFile::encodeName(lockPath()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(SingleInstance(m_data.path()).claim(), SingleInstance::Claim::heldElsewhere);
    EXPECT_TRUE(QFileInfo::exists(lockPath()));
    ::close(fd);
}

// A second start reports success exactly when the first carries the request out: one that
// gives up waiting (the first is stopped or busy) withdraws it, and it is never done later.
TEST_F(SingleInstanceTest, AHandOverIsCarriedOutExactlyWhenReported)
{
    SingleInstance owner(m_data.path());
    ASSERT_EQ(owner.claim(), SingleInstance::Claim::claimed);
    QString error;
    ASSERT_TRUE(owner.listen(&error)) << error.toStdString();
    EXPECT_TRUE(SingleInstance::serverPath(m_data.path()).startsWith(m_runtime.path()));
    QSignalSpy received(&owner, &SingleInstance::requestReceived);

    // The owner does not run its event loop while the second start waits: as if stopped.
    bool handedOver = true;
    std::thread late([&] {
        handedOver = SingleInstance::handOver(m_data.path(), {QStringLiteral("new"), QStringLiteral("todo")},
                                              300, &error);
    });
    late.join();
    EXPECT_FALSE(handedOver);
    QTest::qWait(300);
    EXPECT_EQ(received.size(), 0);

    std::thread prompt([&] {
        handedOver = SingleInstance::handOver(m_data.path(), {QStringLiteral("show")}, 5000, &error);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() > 0; }, 5000));
    prompt.join();
    EXPECT_TRUE(handedOver) << error.toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().front().toStringList(), QStringList{QStringLiteral("show")});

    // A request without its confirmation is never acted on.
    const int fd = connectTo(SingleInstance::serverPath(m_data.path()));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "[\"show\"]\n", 9), 9);
    EXPECT_EQ(readWhileWaiting(fd, 2000), QByteArray("ok\n"));
    ::close(fd);
    QTest::qWait(200);
    EXPECT_EQ(received.size(), 1);
}

// A second start's command line reaches the running Quillo as what it asks for; every
// request brings the window forward first, and one it does not know asks for nothing more.
TEST_F(SingleInstanceTest, AHandedOverCommandLineArrivesAsWhatItAsks)
{
    SingleInstance owner(m_data.path());
    ASSERT_EQ(owner.claim(), SingleInstance::Claim::claimed);
    QString error;
    ASSERT_TRUE(owner.listen(&error)) << error.toStdString();
    QStringList heard;
    QObject::connect(&owner, &SingleInstance::requestReceived,
                     [&] { heard.append(QStringLiteral("forward")); });
    QObject::connect(&owner, &SingleInstance::newNoteRequested, [&](quillo::browse::NewNoteKind kind) {
        heard.append(QStringLiteral("new ") + rawValue(kind));
    });
    QObject::connect(&owner, &SingleInstance::openRequested,
                     [&](const QString &title) { heard.append(QStringLiteral("open ") + title); });
    QObject::connect(&owner, &SingleInstance::tabRequested,
                     [&](AppTab tab) { heard.append(QStringLiteral("tab ") + rawValue(tab)); });

    auto handOver = [&](const QStringList &request) {
        heard.clear();
        bool handedOver = false;
        std::thread second(
            [&] { handedOver = SingleInstance::handOver(m_data.path(), request, 5000, &error); });
        const bool arrived = QTest::qWaitFor([&] { return !heard.isEmpty(); }, 5000);
        second.join();
        EXPECT_TRUE(arrived && handedOver) << error.toStdString();
        QTest::qWait(20);
        return heard;
    };
    const struct
    {
        QStringList arguments;
        QStringList heard;
    } cases[] = {
        {{}, {QStringLiteral("forward")}},
        {{QStringLiteral("--new"), QStringLiteral("todo"), QStringLiteral("--show"), QStringLiteral("notes")},
         {QStringLiteral("forward"), QStringLiteral("new todo")}},
        {{QStringLiteral("--open"), QStringLiteral("Trip plan"), QStringLiteral("--show"),
          QStringLiteral("todos")},
         {QStringLiteral("forward"), QStringLiteral("open Trip plan")}},
        {{QStringLiteral("--show"), QStringLiteral("notes")},
         {QStringLiteral("forward"), QStringLiteral("tab notes")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const LaunchOptions options = parseCommandLine(QStringList{QStringLiteral("quillo")} + c.arguments);
        ASSERT_FALSE(options.failed());
        EXPECT_EQ(handOver(SingleInstance::requestFor(options)), c.heard);
    }
    for (const QStringList &unknown :
         {QStringList{QStringLiteral("new"), QStringLiteral("cake")},
          QStringList{QStringLiteral("show"), QStringLiteral("attic")}, QStringList{QStringLiteral("open")},
          QStringList{QStringLiteral("paint"), QStringLiteral("x")}}) {
        SCOPED_TRACE(unknown.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(handOver(unknown), QStringList{QStringLiteral("forward")});
    }
}

// A connection that does not finish its request is closed after a while, so idle ones
// cannot pile up in the running Quillo.
TEST_F(SingleInstanceTest, IdleConnectionsAreClosed)
{
    SingleInstance owner(m_data.path());
    owner.setConnectionTimeout(200);
    ASSERT_EQ(owner.claim(), SingleInstance::Claim::claimed);
    ASSERT_TRUE(owner.listen());
    const int idle = connectTo(SingleInstance::serverPath(m_data.path()));
    ASSERT_GE(idle, 0);
    EXPECT_EQ(readWhileWaiting(idle, 3000), QByteArray("closed"));
    ::close(idle);
}

// Running out of file descriptors refuses a connection for a moment, not for good: the
// owner says so, keeps listening and takes the waiting request once it can.
TEST_F(SingleInstanceTest, ARefusedAcceptKeepsListeningAndIsSaid)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks open pipes and files while the test has taken every
    // descriptor away, and then report memory they could not look at as bad.
    GTEST_SKIP() << "runs out of file descriptors on purpose, which the sanitizers' checks need";
#endif
    SingleInstance owner(m_data.path());
    ASSERT_EQ(owner.claim(), SingleInstance::Claim::claimed);
    ASSERT_TRUE(owner.listen());
    QSignalSpy problems(&owner, &SingleInstance::problem);
    QSignalSpy received(&owner, &SingleInstance::requestReceived);

    const int client = connectTo(SingleInstance::serverPath(m_data.path()));
    ASSERT_GE(client, 0);
    struct rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hogs;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        hogs.push_back(fd);
    EXPECT_TRUE(QTest::qWaitFor([&] { return problems.size() > 0; }, 2000));
    for (int fd : hogs)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.front().front().toString().contains(QStringLiteral("trying again")));

    ASSERT_EQ(::write(client, "[\"show\"]\n", 9), 9);
    EXPECT_EQ(readWhileWaiting(client, 3000), QByteArray("ok\n"));
    ASSERT_EQ(::write(client, "go\n", 3), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() > 0; }, 2000));
    ::close(client);
}

// A socket at the hand-over's path that another user listens on never gets the request.
TEST_F(SingleInstanceTest, ASocketOfAnotherUserIsNotTrusted)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "listening as another user needs root";
    // Everything the child needs is made before the fork: the child makes only system calls.
    const QByteArray name = QFile::encodeName(SingleInstance::serverPath(m_data.path()));
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Bound as root, listening as another user.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::unlink(address.sun_path);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        char ready = 'r';
        (void)!::write(report[1], &ready, 1);
        struct pollfd waiting = {fd, POLLIN, 0};
        char got = 'n';
        if (::poll(&waiting, 1, 3000) > 0) {
            const int connection = ::accept(fd, nullptr, nullptr);
            struct pollfd incoming = {connection, POLLIN, 0};
            char byte;
            if (::poll(&incoming, 1, 1000) > 0 && ::read(connection, &byte, 1) == 1)
                got = 'y';
        }
        (void)!::write(report[1], &got, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    char state = 0;
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    ASSERT_EQ(state, 'r');
    QString error;
    EXPECT_FALSE(SingleInstance::handOver(m_data.path(), {QStringLiteral("show")}, 2000, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    EXPECT_EQ(state, 'n') << "the other user's socket received the request";
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
}
