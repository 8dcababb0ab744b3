#include "SceneSortWorkers.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace irr
{
namespace scene
{

namespace
{

// Filled from the front, never emptied; used by the main thread only.
SortWorker* SortWorkers[SORT_WORKER_COUNT] = {};

// Handing a shorter list to a thread costs more than sorting it.
const u32 SMALLEST_HANDED_OUT_LIST = 10;

const u32 EVERY_PASS = 0xFFFF;

SortWorker* workerAt(u32 index)
{
	if (!SortWorkers[index])
		SortWorkers[index] = new SortWorker();
	return SortWorkers[index];
}

} // namespace

SortWorker::SortWorker()
{
	Running.test_and_set();
	Thread = std::thread(&SortWorker::run, this);
	// the thread runs until the process ends
	Thread.detach();
}

void SortWorker::post(SortJob job, void* list, u16 passTag)
{
	{
		std::lock_guard<std::mutex> lock(Mutex);
		PassTag.exchange(passTag);
		Job = job;
		List = list;
		Busy = true;
	}
	JobPosted.notify_one();
}

void SortWorker::wait()
{
	std::unique_lock<std::mutex> lock(Mutex);
	JobDone.wait(lock, [this] { return !Busy.load(); });
}

void SortWorker::run()
{
#if defined(__linux__)
	// A woken worker must not push the thread that woke it off its processor: that thread goes on
	// drawing while the sort runs, and on a busy machine the sort would otherwise take its place.
	sched_param param = {};
	pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#endif
	std::unique_lock<std::mutex> lock(Mutex);
	while (Running.test_and_set())
	{
		JobPosted.wait(lock, [this] { return Busy.load(); });
		Job(List);
		Busy = false;
		JobDone.notify_all();
	}
}

SortWorker* getSortWorker(u32 index)
{
	return index < SORT_WORKER_COUNT ? SortWorkers[index] : 0;
}

void sortOrHandOut(u32& cursor, SortJob job, void* list, u32 size, u16 passTag)
{
	// a second sort of a list in one frame waits for the first: the list is its worker's until then
	waitForSortOf(list);
	if (size == 0)
		return;
	if (size < SMALLEST_HANDED_OUT_LIST)
	{
		job(list);
		return;
	}

	SortWorker* worker = workerAt(cursor);
	while (worker->isBusy() && cursor < SORT_WORKER_COUNT - 1)
		worker = workerAt(++cursor);

	if (worker->isBusy())
		job(list);
	else
		worker->post(job, list, passTag);
}

void waitForSortJobs(u32 pass)
{
	// only the main thread posts, so a worker found idle here stays idle
	for (u32 i = 0; i < SORT_WORKER_COUNT && SortWorkers[i]; ++i)
		if (SortWorkers[i]->isBusy() && (pass == EVERY_PASS || SortWorkers[i]->getPassTag() == pass))
			SortWorkers[i]->wait();
}

void waitForSortOf(const void* list)
{
	for (u32 i = 0; i < SORT_WORKER_COUNT && SortWorkers[i]; ++i)
		if (SortWorkers[i]->isSorting(list))
			SortWorkers[i]->wait();
}

} // end namespace scene
} // end namespace irr
