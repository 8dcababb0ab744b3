#include "SceneSortWorkers.h"

#include <chrono>

#if defined(__linux__)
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

// Not yet read from the affinity mask.
const u32 LIMIT_UNKNOWN = ~0u;
u32 SortWorkerLimit = LIMIT_UNKNOWN;

// The processors of the process's affinity mask (a program started under taskset, or in a container
// limited to two cores, gets two), at least 1.
u32 usableProcessorCount()
{
#if defined(__linux__)
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
		return (u32)CPU_COUNT(&set);
#endif
	// no mask to read: the machine's count
	const unsigned machine = std::thread::hardware_concurrency();
	return machine > 0 ? machine : 1;
}

SortWorker* workerAt(u32 index)
{
	if (!SortWorkers[index])
		SortWorkers[index] = new SortWorker();
	return SortWorkers[index];
}

} // namespace

bool SortJobsOutstanding = false;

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
	SortJobsOutstanding = true;
	JobPosted.notify_one();
}

void SortWorker::wait()
{
	std::unique_lock<std::mutex> lock(Mutex, std::try_to_lock);
	if (!lock.owns_lock())
	{
		// The thread holds the mutex, so it runs the job. A sort ends sooner than a sleeping
		// thread is given a processor again on a busy machine: the waiting thread watches the busy
		// flag for a while, yielding its processor to whoever needs it, before it sleeps.
		const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
		while (Busy.load())
		{
			if (std::chrono::steady_clock::now() > until)
			{
				lock.lock();
				break;
			}
			std::this_thread::yield();
		}
		if (!lock.owns_lock())
			return;
	}
	// The thread holds the mutex while it runs a job, so a job still posted once the mutex is ours
	// has not been taken up: the waiting thread sorts the list itself rather than sleep until the
	// worker's thread gets a processor, which on a machine busy with other work can take a while.
	if (Busy.load())
	{
		Job(List);
		Busy = false;
		return;
	}
	JobDone.wait(lock, [this] { return !Busy.load(); });
}

void SortWorker::run()
{
	// The thread keeps the scheduling policy of the thread that made it: the drawing thread waits
	// for its jobs, so it must not rank below that thread (or below other processes) in getting a
	// processor.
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

u32 sortWorkerLimitFor(u32 processors)
{
	if (processors <= 1)
		return 0;
	return processors < SORT_WORKER_COUNT ? processors : SORT_WORKER_COUNT;
}

u32 getSortWorkerLimit()
{
	if (SortWorkerLimit == LIMIT_UNKNOWN)
	{
		SortWorkerLimit = sortWorkerLimitFor(usableProcessorCount());
	}
	return SortWorkerLimit;
}

u32 setSortWorkerLimit(u32 limit)
{
	const u32 before = getSortWorkerLimit();
	SortWorkerLimit = limit < SORT_WORKER_COUNT ? limit : SORT_WORKER_COUNT;
	return before;
}

void sortOrHandOut(u32& cursor, SortJob job, void* list, u32 size, u16 passTag)
{
	// a second sort of a list in one frame waits for the first: the list is its worker's until then
	waitForSortOf(list);
	if (size == 0)
		return;
	const u32 limit = getSortWorkerLimit();
	if (size < SMALLEST_HANDED_OUT_LIST || limit == 0 || cursor >= limit)
	{
		job(list);
		return;
	}

	SortWorker* worker = workerAt(cursor);
	while (worker->isBusy() && cursor < limit - 1)
		worker = workerAt(++cursor);

	if (worker->isBusy())
		job(list);
	else
		worker->post(job, list, passTag);
}

void waitForOutstandingSortJobs(u32 pass)
{
	// only the main thread posts, so a worker found idle here stays idle
	bool othersBusy = false;
	for (u32 i = 0; i < SORT_WORKER_COUNT && SortWorkers[i]; ++i)
	{
		if (!SortWorkers[i]->isBusy())
			continue;
		if (pass == EVERY_PASS || SortWorkers[i]->getPassTag() == pass)
			SortWorkers[i]->wait();
		else
			othersBusy = true;
	}
	SortJobsOutstanding = othersBusy;
}

void waitForSortOf(const void* list)
{
	if (!SortJobsOutstanding)
		return;
	for (u32 i = 0; i < SORT_WORKER_COUNT && SortWorkers[i]; ++i)
		if (SortWorkers[i]->isSorting(list))
			SortWorkers[i]->wait();
}

} // end namespace scene
} // end namespace irr
