// The process-wide task pool installed for the life of the object.
#pragma once

#include "core/task_pool.h"

#include "support/scoped_active.h"

using ScopedActiveTaskManager = ScopedActive<GenericTaskManager, SetGenericTaskManager>;
