// The process-wide instance template.
#include "CSingleton.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Has 16 threads ask the singleton template for its instance and checks that the counted type was
// constructed once and that every thread got the same pointer.
std::atomic<int> g_constructions{0};

struct Counted
{
    Counted() { ++g_constructions; }
};
} // namespace

class tst_CSingleton final : public QObject
{
    Q_OBJECT

private slots:
    void firstCallsFromManyThreadsMakeOneObject()
    {
        constexpr int kThreads = 16;
        std::vector<Counted *> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(
                [&seen, i] { seen[static_cast<std::size_t>(i)] = Base::CSingleton<Counted>::instance(); });
        // Each thread writes only its own slot of the vector, so no lock is needed; after the
        // joins the slots can be read.
        for (std::thread &thread : threads)
            thread.join();

        QCOMPARE(g_constructions.load(), 1);
        for (Counted *object : seen)
            QCOMPARE(object, Base::CSingleton<Counted>::instance());
        QVERIFY(seen.front() != nullptr);
    }
};

QTEST_GUILESS_MAIN(tst_CSingleton)
#include "tst_csingleton.moc"
