#pragma once

#include <csignal>

#include <sys/resource.h>

namespace pylo::test {

// A disk that is full, for as long as this lives: the kernel refuses every write to a regular file
// of this process past `bytes` (the file-size limit), as a full disk refuses it, for whoever
// runs the suite. The signal that such a write raises is ignored meanwhile, so the write fails
// with an error instead of ending the process. Both are the process's own and are put back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_okay = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        m_okay = m_okay && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_okay; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
    bool m_okay = false;
};

} // namespace pylo::test
