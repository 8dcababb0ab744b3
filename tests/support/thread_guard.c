/* Preloaded into the release build's test programs that are not marked THREADS (cmake/QvTargets.cmake):
 * a thread started there fails the test at once, because only programs marked THREADS run under
 * ThreadSanitizer, and a race in any other would go unseen. */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

/* Programs the test starts (the client, the scripted servers) may start threads of their own. */
__attribute__((constructor)) static void forget_preload(void) {
    unsetenv("LD_PRELOAD");
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    (void)thread;
    (void)attributes;
    (void)start;
    (void)argument;
    char program[4096] = {0};
    if (readlink("/proc/self/exe", program, sizeof program - 1) < 0)
        program[0] = '\0';
    fprintf(stderr,
            "thread guard: %s started a thread; name its test file in THREAD_SOURCES of its qv_add_test (or "
            "mark the program THREADS) so that the ThreadSanitizer build runs it\n",
            program);
    abort();
}
