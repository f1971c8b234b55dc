#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's runtime (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// What the process holds of the system right now: open files, threads,
// resident memory and the heap in use. Tests that start and stop something
// many times compare a reading taken after a few warm-up rounds with one taken
// at the end.
struct ProcessUse {
    int openFiles = 0;
    int threads = 0;
    long long residentBytes = 0;
    // Allocated and not yet freed. Under the address sanitizer freed blocks
    // wait in quarantine and still count as resident, so this is the measure of
    // memory kept that holds in every build.
    long long heapBytes = 0;

    static ProcessUse now()
    {
        ProcessUse use;
        use.openFiles = entries("/proc/self/fd");
        use.threads = entries("/proc/self/task");
        long long pages = 0, resident = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(statm);
        }
        use.residentBytes = resident * sysconf(_SC_PAGESIZE);
#if defined(__SANITIZE_ADDRESS__)
        use.heapBytes = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
        const struct mallinfo2 info = mallinfo2();
        use.heapBytes = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
        return use;
    }

    static constexpr bool quarantined()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

    // Expects the process back where `before` was: as many open files and
    // threads give or take `slack` (pools of idle threads, a file a library
    // keeps open), and at most 2 MB more memory. Threads that are ending may
    // still be listed for a moment, and the sanitizer's heap figure lags now
    // and then, so `read` is asked again for up to two seconds until they are
    // back; what is kept for good stays.
    static void expectBackTo(const ProcessUse& before, const std::function<ProcessUse()>& read = now, int slack = 3)
    {
        constexpr long long twoMegabytes = 2ll << 20;
        ProcessUse after = read();
        auto settling = [&] {
            return after.openFiles > before.openFiles || after.threads > before.threads ||
                   after.heapBytes - before.heapBytes > twoMegabytes;
        };
        for (int i = 0; i < 100 && settling(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            after = read();
        }
        EXPECT_LE(after.openFiles, before.openFiles + slack);
        EXPECT_LE(after.threads, before.threads + slack);
        EXPECT_LE(after.heapBytes - before.heapBytes, twoMegabytes);
        if (!quarantined()) {
            EXPECT_LE(after.residentBytes - before.residentBytes, twoMegabytes);
        }
        std::printf("open files %d -> %d, threads %d -> %d, resident %.1f -> %.1f MB, heap %.2f -> %.2f MB\n",
                    before.openFiles, after.openFiles, before.threads, after.threads, before.residentBytes / 1048576.0,
                    after.residentBytes / 1048576.0, before.heapBytes / 1048576.0, after.heapBytes / 1048576.0);
    }

private:
    static int entries(const char* folder)
    {
        int count = 0;
        if (DIR* dir = opendir(folder)) {
            while (const dirent* entry = readdir(dir))
                count += entry->d_name[0] != '.';
            closedir(dir);
        }
        // The listing's own descriptor is counted while it is open.
        return count;
    }
};
