#include "platform/win/ThreadName.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace win {

void SetCurrentThreadName(const char* name) {
    // Linux takes at most 15 characters and a terminator.
    const std::string cut(name, strnlen(name, 15));
    pthread_setname_np(pthread_self(), cut.c_str());
}

} // namespace win
