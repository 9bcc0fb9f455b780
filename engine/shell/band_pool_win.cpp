// The band workers: one auto-reset event starts each, another reports it done.
#include "engine/shell/band_pool_win.h"

#include <algorithm>

namespace ulvo {

BandPool::BandPool(int bands) {
  for (int band = 1; band < bands; ++band) {
    auto worker = std::make_unique<Worker>();
    worker->pool = this;
    worker->band = band;
    worker->start.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    worker->done.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!worker->start || !worker->done) break;
    worker->thread.reset(CreateThread(nullptr, 0, WorkerMain, worker.get(), 0, nullptr));
    if (!worker->thread) break;
    doneEvents_.push_back(worker->done.get());
    workers_.push_back(std::move(worker));
  }
  busySeconds_.assign(static_cast<std::size_t>(Bands()), 0);
}

BandPool::~BandPool() {
  stopping_ = true;
  for (const auto& worker : workers_) SetEvent(worker->start.get());
  // Workers read the pool's members, so each thread must have ended before those go.
  for (const auto& worker : workers_) WaitForSingleObject(worker->thread.get(), INFINITE);
}

void BandPool::RunJob(Job job, void* context, int bands) {
  job_ = job;
  context_ = context;
  jobBands_ = bands > 0 ? std::min(bands, Bands()) : Bands();
  // Only the workers of the job are woken: each wake costs a trip through the system. SetEvent
  // and the waits order memory: workers see the job, and we see their pixels.
  const auto workers = static_cast<std::size_t>(jobBands_ - 1);
  for (std::size_t i = 0; i < workers; ++i) SetEvent(workers_[i]->start.get());
  job(context, 0, jobBands_);
  if (workers > 0) {
    WaitForMultipleObjects(static_cast<DWORD>(workers), doneEvents_.data(), TRUE, INFINITE);
  }
}

DWORD WINAPI BandPool::WorkerMain(void* parameter) {
  auto* worker = static_cast<Worker*>(parameter);
  BandPool* pool = worker->pool;
  for (;;) {
    WaitForSingleObject(worker->start.get(), INFINITE);
    if (pool->stopping_) return 0;
    pool->job_(pool->context_, worker->band, pool->jobBands_);
    SetEvent(worker->done.get());
  }
}

int BandsForThisMachine() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return std::clamp(static_cast<int>(info.dwNumberOfProcessors), 1, 4);
}

}  // namespace ulvo
