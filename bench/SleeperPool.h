#pragma once
// A crowd of idle `sleep` processes that makes the process table as long as a busy desktop's.

#include <QVector>

#include <sys/types.h>

class SleeperPool final
{
public:
    SleeperPool() = default;
    // Kills and reaps every sleeper.
    ~SleeperPool();
    SleeperPool(const SleeperPool &) = delete;
    SleeperPool &operator=(const SleeperPool &) = delete;

    // Starts sleepers until `count` run, and waits until each one runs the sleep program itself (until then
    // it is a copy of this process). The sleepers die with this process even when it is killed.
    bool growTo(int count);
    int size() const { return m_children.size(); }

private:
    QVector<pid_t> m_children;
};
