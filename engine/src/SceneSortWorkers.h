// Worker threads that sort the scene manager's node lists while the main thread goes on with the
// frame. Each worker runs one job at a time; a draw pass waits only for the worker holding its list,
// and runs the job itself when the worker has not taken it up yet. Workers are made on first need
// and live with their threads until the process ends; there are never more of them than the
// processors the process may run on.

#ifndef __QV_SCENE_SORT_WORKERS_H_INCLUDED__
#define __QV_SCENE_SORT_WORKERS_H_INCLUDED__

#include "irrTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace irr
{
namespace scene
{

//! Sorts the list it is given in place.
typedef void (*SortJob)(void* list);

class SortWorker
{
public:
	//! Starts the worker's thread.
	SortWorker();
	SortWorker(const SortWorker&) = delete;
	SortWorker& operator=(const SortWorker&) = delete;

	//! Hands the worker a job; the worker owns the list until the job has run.
	void post(SortJob job, void* list, u16 passTag);

	//! Returns once no posted job is unfinished. A job the thread has not taken up yet is run here,
	//! on the waiting thread, instead of waiting for the worker's thread to be scheduled.
	void wait();

	//! Whether a posted job has not yet finished. Read without the lock, which the running job holds.
	bool isBusy() const { return Busy.load(); }

	//! The pass value of the job last posted, 0 before the first.
	u16 getPassTag() const { return PassTag.load(); }

	//! Whether a posted job that sorts the list has not yet finished. For the thread that posts.
	bool isSorting(const void* list) const { return Busy.load() && List == list; }

private:
	void run();

	std::mutex Mutex;
	std::condition_variable JobPosted;
	std::condition_variable JobDone;
	std::atomic<u16> PassTag{0};
	std::atomic<bool> Busy{false};
	SortJob Job = nullptr;
	void* List = nullptr;
	std::atomic_flag Running;
	std::thread Thread;
};

//! The most workers that ever exist; as many jobs run at the same time at most.
const u32 SORT_WORKER_COUNT = 12;

//! How many workers lists are handed to on a process that may run on so many processors: as many,
//! at most SORT_WORKER_COUNT. The drawing thread mostly waits for the sort jobs, and runs one itself
//! when it finds it not taken up, so it needs no processor of its own meanwhile. With a single
//! processor there are none and every list is sorted on the calling thread: a worker would only
//! take turns with it.
u32 sortWorkerLimitFor(u32 processors);

//! That number for the processors of the process's affinity mask, read at the first call (a
//! program started under taskset, or in a container limited to two cores, gets two).
u32 getSortWorkerLimit();

//! Replaces that number (at most SORT_WORKER_COUNT) and returns the one before; for tests, which
//! check the handing out on machines of any size. Workers already made stay.
u32 setSortWorkerLimit(u32 limit);

//! The worker at an index, or null when none has been made there yet.
SortWorker* getSortWorker(u32 index);

//! Runs a job at once, or hands it to the first idle worker from the cursor on, making workers as
//! needed up to the limit. The cursor stays at the worker reached, so the next list starts looking
//! there. Lists too small to be worth a thread, lists for which every worker from the cursor to the
//! limit is busy, and every list when the limit is 0, are sorted on the calling thread.
void sortOrHandOut(u32& cursor, SortJob job, void* list, u32 size, u16 passTag);

//! Whether a job was posted that the posting thread has not yet seen finished; while not, a wait
//! asks no worker. Only the main thread posts and waits.
extern bool SortJobsOutstanding;

//! waitForSortJobs once a job may be outstanding.
void waitForOutstandingSortJobs(u32 pass);

//! Waits for every worker whose job is for the pass; 0xFFFF waits for every worker. Registration
//! asks at every node it lists, almost always with no job outstanding: that answer is inline.
inline void waitForSortJobs(u32 pass)
{
	if (SortJobsOutstanding)
		waitForOutstandingSortJobs(pass);
}

//! Waits for the worker whose job sorts the list, if one does.
void waitForSortOf(const void* list);

} // end namespace scene
} // end namespace irr

#endif
