#pragma once

#include <exception>
#include <memory>

#include "utils/stream.h"

namespace pylo::core::sql {

// A stream of `map(event)` for each event of `source`; errors pass through, and it ends when the
// source ends. Like the watched queries it comes from, it replays its latest value to each new
// listener. A mapping that throws becomes an error event. Once its listeners have all gone, it
// stops listening to the source (one nobody has listened to yet keeps listening for its listener).
template <typename T, typename S, typename F> Stream<T> mapStream(const Stream<S> &source, F map) {
    struct Mapped {
        StreamController<T> out{true};
        Subscription upstream;
    };
    auto m = std::make_shared<Mapped>();
    // The listeners hold the mapped stream alive for as long as the source keeps them.
    m->upstream = source.listen(
        [m, map = std::move(map)](const S &event) {
            try {
                m->out.add(map(event));
            } catch (...) {
                m->out.addError(std::current_exception());
            }
        },
        [m](std::exception_ptr error) { m->out.addError(error); },
        [m] {
            m->out.close();
            m->upstream.cancel();
        });
    std::weak_ptr<Mapped> weak = m;
    m->out.setOnIdle([weak] {
        if (auto alive = weak.lock()) {
            alive->out.close();
            alive->upstream.cancel(); // lets go of the source, and with it of this mapped stream
        }
    });
    return m->out.stream();
}

} // namespace pylo::core::sql
