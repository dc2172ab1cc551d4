// A full disk for this process while the object lives: no file grows past
// `bytes`. A write past the limit fails with EFBIG ("File too large") where
// a full disk fails with ENOSPC, after the same short write; the signal
// that would end the process instead is ignored meanwhile. A limit that
// cannot be set fails the test that asked for it.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        set_ = ::getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        set_ = set_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        EXPECT_TRUE(set_) << "the file size limit cannot be set";
    }
    ~ScopedFileSizeLimit() {
        if (set_)
            ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous_{};
    bool set_ = false;
    void (*previousSignal_)(int) = SIG_DFL;
};

} // namespace testsupport
