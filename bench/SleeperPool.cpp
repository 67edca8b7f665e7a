/*
 * Forks children that execute sleep, then polls /proc until each new one has become that program.
 * Each pid is stored right after its fork, so the destructor also reaps the children of a growTo()
 * that failed. The count is a total: growing to 10 and then to 100 starts 90 more.
 */
#include "SleeperPool.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kReadyTimeoutMs = 20000;

bool runsSleep(pid_t pid)
{
    char target[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    // The link cannot be read once a child has ended, which counts as not ready.
    if (length <= 0)
        return false;
    const QByteArray path(target, static_cast<int>(length));
    return path.endsWith("/sleep");
}

} // namespace

SleeperPool::~SleeperPool()
{
    // All are killed before the first wait, so they end side by side.
    for (const pid_t pid : qAsConst(m_children))
        ::kill(pid, SIGKILL);
    for (const pid_t pid : qAsConst(m_children))
        ::waitpid(pid, nullptr, 0);
}

bool SleeperPool::growTo(int count)
{
    const pid_t parent = ::getpid();
    const int first = m_children.size();
    while (m_children.size() < count) {
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent died before prctl() took effect, no death signal would come; the
            // changed parent pid reveals that.
            if (::getppid() != parent)
                ::_exit(1);
            char sleepName[] = "sleep";
            char duration[] = "3600";
            char *arguments[] = {sleepName, duration, nullptr};
            ::execvp(sleepName, arguments);
            ::_exit(127);
        }
        m_children.append(pid);
    }
    // One time limit is shared by all the new children.
    QElapsedTimer waited;
    waited.start();
    for (int i = first; i < m_children.size(); ++i) {
        while (!runsSleep(m_children.at(i))) {
            if (waited.elapsed() > kReadyTimeoutMs)
                return false;
            QThread::usleep(1000);
        }
    }
    return true;
}
