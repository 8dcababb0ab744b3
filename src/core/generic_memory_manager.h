// Common base of the network messages and the background tasks. It holds nothing; the classes that derive
// from it share one place where their allocation could be changed.
#pragma once

class GenericMemoryManager
{
};
