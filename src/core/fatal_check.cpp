#include "core/fatal_check.h"

#include <glog/logging.h>

#include <cstdlib>
#include <iostream>

void FatalCheckFailed(const std::string& text)
{
    // Also on std::cerr: the check may fail during static initialisation, before logging is set up.
    std::cerr << "Fatal start-up check: " << text << std::endl;
    LOG(ERROR) << "Fatal start-up check: " << text;
    google::FlushLogFiles(google::GLOG_INFO);
    std::abort();
}
