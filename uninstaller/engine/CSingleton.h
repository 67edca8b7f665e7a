#pragma once
// Process-wide, lazily created instance of T, created under a lock and deleted at process exit.

#include <atomic>
#include <memory>
#include <mutex>

namespace Base {

template<typename T>
class CSingleton
{
public:
    static T *instance()
    {
        static std::unique_ptr<T> s_owner;
        static std::mutex s_mutex;
        // The fast path reads an atomic: a plain read of the owner while another thread stores it is a data race.
        static std::atomic<T *> s_instance{nullptr};
        T *object = s_instance.load(std::memory_order_acquire);
        if (object)
            return object;
        std::lock_guard<std::mutex> lock(s_mutex);
        object = s_instance.load(std::memory_order_relaxed);
        if (!object) {
            s_owner.reset(new T);
            object = s_owner.get();
            s_instance.store(object, std::memory_order_release);
        }
        return object;
    }

protected:
    CSingleton() = default;
    ~CSingleton() = default;
};

} // namespace Base
