// The clip test of one space object: whether it lies outside the screen. Prepared on the main thread from
// copies of the object's numbers and the view, measured on a worker, and its answer taken back on the main
// thread. The worker reads only what the task copied.
#pragma once

#include "core/task_pool.h"

#include <atomic>
#include <cstdint>

class SpaceObject;

class DoIsClippedTask : public IGenericTask
{
public:
    explicit DoIsClippedTask(SpaceObject* object) : object_(object) {}

    const char* GetName() const override { return "DoIsClippedTask"; }
    // The three stages at once on the calling (main) thread.
    void RunNow();
    // The object dies: the task no longer reads it.
    void Detach() { object_ = nullptr; }

    bool Result() const { return result_; }
    // Set while the task is queued on the pool; the finish stage clears it.
    std::atomic<bool> busy{false};

protected:
    bool Prepare() override;
    void Work() override;
    bool Finish() override;

private:
    SpaceObject* object_;
    bool result_ = false;
    bool working_ = false;
    bool noPlayerShip_ = false;
    // The view rectangle, copied when the task is prepared.
    int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    float clipHeight_ = 0.0f;
    double size_ = 0.0, size2_ = 0.0, x_ = 0.0, y_ = 0.0, z_ = 0.0;
};
