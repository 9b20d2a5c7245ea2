/*
 * Subscribes to a stream and appends its values, its errors as text and its end to plain members
 * that a test can inspect. The callbacks capture this, so the recorder must stay where it was
 * built.
 */
#pragma once

#include <exception>
#include <vector>

#include <QStringList>

#include "error/exceptions.h"
#include "utils/stream.h"

namespace pylo::test {

// Listens to a stream for as long as it lives and keeps what arrived.
template <typename T> struct StreamRecorder {
    std::vector<T> values;
    QStringList errors;
    bool done = false;
    // Declared last so that it is destroyed first, before the members its callbacks write to.
    core::Subscription subscription;

    StreamRecorder() = default;
    explicit StreamRecorder(const core::Stream<T> &stream) { listen(stream); }
    StreamRecorder(const StreamRecorder &) = delete;
    StreamRecorder &operator=(const StreamRecorder &) = delete;

    void listen(const core::Stream<T> &stream) {
        subscription =
            stream.listen([this](const T &v) { values.push_back(v); },
                          [this](std::exception_ptr e) { errors << core::textFormOf(e); }, [this] { done = true; });
    }
    int count() const { return static_cast<int>(values.size()); }
    // Needs at least one value.
    const T &last() const { return values.back(); }
};

} // namespace pylo::test
