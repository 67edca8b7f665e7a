// Gives a class one process-wide instance, created on first use and deleted when the process exits.
#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <memory>

namespace quillui {

// T befriends UiSingleton<T> when its constructor is not public. The instance is deleted by a
// function-local static holder, so it dies in reverse order of first use relative to other statics.
template<typename T>
class UiSingleton
{
public:
    static T *instance()
    {
        static std::unique_ptr<T> holder;
        static QMutex mutex;
        // The fast path reads an atomic copy of the pointer: reading the holder itself while
        // another thread fills it would be a data race.
        static std::atomic<T *> published{nullptr};

        T *existing = published.load(std::memory_order_acquire);
        if (existing)
            return existing;

        QMutexLocker locker(&mutex);
        if (!holder) {
            holder.reset(new T);
            published.store(holder.get(), std::memory_order_release);
        }
        return holder.get();
    }

    virtual ~UiSingleton() = default;

protected:
    UiSingleton() = default;

private:
    UiSingleton(const UiSingleton &) = delete;
    UiSingleton &operator=(const UiSingleton &) = delete;
};

} // namespace quillui
