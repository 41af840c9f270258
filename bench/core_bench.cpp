// Notification costs: delivery per observer, and posting from a worker to delivery on the main thread.
#include <benchmark/benchmark.h>

#include <thread>

#include "vexa/core/XCoreEngine.h"

namespace vx {
namespace {

struct Counter {
    int64_t n = 0;
    void Handle(IXNotification*) { ++n; }
};

// One Notify to N observers; items are handler calls, so 1 / items_per_second is the cost per observer.
void BM_NotifyPerObserver(benchmark::State& state) {
    const int observers = static_cast<int>(state.range(0));
    auto obs = MakeOwned<TXObservable>();
    std::vector<Counter> counters(observers);
    for (auto& c : counters) obs->AddObserver<TXChangedAspect>(TXObserverHandler::Of<&Counter::Handle>(&c));
    XRef<IXNotification> n = MakeNotification<TXSizeChangedAspect>(nullptr);
    for (auto _ : state) obs->Notify(n.Get());
    state.SetItemsProcessed(state.iterations() * observers);
}
BENCHMARK(BM_NotifyPerObserver)->Arg(1)->Arg(10)->Arg(100);

// A worker thread posts 100 000 notifications; the main thread's loop delivers them.
void BM_PostToDelivery(benchmark::State& state) {
    constexpr int kPosts = 100000;
    TXPlainLoopDriver driver;
    TXMessageLoop loop(&driver);
    TXAPCoreApp core(loop);
    core.Initialize();
    auto obs = MakeOwned<TXObservable>(&core.Engine());
    Counter counter;
    obs->AddAnyObserver(TXObserverHandler::Of<&Counter::Handle>(&counter));
    for (auto _ : state) {
        counter.n = 0;
        std::thread worker([&] {
            for (int i = 0; i < kPosts; ++i)
                obs->PostNotification(MakeNotification<TXChangedAspect>(nullptr));
        });
        while (counter.n < kPosts) loop.ProcessMessages();
        worker.join();
        loop.ProcessMessages();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
    state.counters["wakeups_per_run"] = static_cast<double>(core.Engine().WakeUps()) / state.iterations();
}
BENCHMARK(BM_PostToDelivery)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
