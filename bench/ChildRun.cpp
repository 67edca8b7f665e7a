/*
 * Forks and executes a program, waits for it with wait4() and returns its time, memory and exit
 * code. A second thread sleeps on a condition variable and kills the child if the time runs out
 * first. The mutex guards the two flags that the threads share.
 */
#include "ChildRun.h"

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QVector>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps the encoded strings alive for the char* array execvpe wants.
struct CStrings
{
    explicit CStrings(const QStringList &strings)
    {
        for (const QString &s : strings)
            storage.append(QFile::encodeName(s));
        // Pointers are taken from the copies that storage owns, so storage must not change
        // afterwards. The closing nullptr marks the end of the array for exec.
        for (QByteArray &s : storage)
            pointers.append(s.data());
        pointers.append(nullptr);
    }
    QVector<QByteArray> storage;
    QVector<char *> pointers;
};

} // namespace

ChildRun::Result ChildRun::run(const QStringList &arguments, const QStringList &environment, double timeoutSeconds)
{
    Result result;
    if (arguments.isEmpty())
        return result;
    // Both arrays are built before the fork, so the child has nothing left to encode.
    CStrings argv(arguments);
    CStrings envp(environment.isEmpty() ? QProcessEnvironment::systemEnvironment().toStringList() : environment);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::execvpe(argv.pointers.at(0), argv.pointers.data(), envp.pointers.data());
        ::_exit(127);
    }
    // This means that the fork worked. A program that cannot be executed still counts as started
    // and ends with exit code 127.
    result.started = true;

    // A watchdog instead of polling, so that the measured time is not rounded up to a poll interval.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before waiting, so a child that ended earlier is not missed.
        if (!ended.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return done; })) {
            killed = true;
            ::kill(pid, SIGKILL);
        }
    });

    int status = 0;
    struct rusage usage = {};
    pid_t waited;
    // A signal may interrupt the wait, which is then simply repeated.
    do {
        waited = ::wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    // Taken before the watchdog is joined, so its shutdown is not measured.
    const auto end = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();

    result.seconds = std::chrono::duration<double>(end - start).count();
    // The join above lets killed be read without the lock.
    result.timedOut = killed;
    result.peakRssKb = usage.ru_maxrss;
    // A child ended by a signal keeps the default of -1.
    if (waited == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

QStringList ChildRun::environmentWith(const QStringList &entries)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : entries) {
        const int equals = entry.indexOf(QLatin1Char('='));
        // Splits at the first '=': "A=b=c" sets A to "b=c", replacing an inherited A.
        environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return environment.toStringList();
}
